#pragma once

#include "patcher/edition.h"
#include "patcher/league_presets.h"
#include "patcher/patch_run.h"
#include "patcher/patch_state.h"

#include <QMainWindow>

#include <functional>
#include <memory>

class QAction;
class QComboBox;
class QLabel;
class QMenu;
class QPushButton;
class QRadioButton;
class QStatusBar;
class QTimer;

namespace patcher {

// The patcher's window: the four choice boxes, the league presets, "Install
// Patch" with the patch run behind it, and "Remove Patch".
class TForm1 : public QMainWindow, private PatchRunView {
    Q_OBJECT

public:
    explicit TForm1(std::unique_ptr<EditionFeatures> edition, QWidget* parent = nullptr);
    ~TForm1() override;

    QLabel* Image1 = nullptr;
    QLabel* Label1 = nullptr;
    QLabel* Label2 = nullptr;
    QLabel* Label3 = nullptr;
    QLabel* Label4 = nullptr;
    QComboBox* stadium = nullptr;
    QComboBox* gamespeed = nullptr;
    QComboBox* difficulty = nullptr;
    QComboBox* gamelength = nullptr;
    QRadioButton* RadioButton1 = nullptr;
    QRadioButton* RadioButton2 = nullptr;
    QRadioButton* RadioButton3 = nullptr;
    QRadioButton* RadioButton4 = nullptr;
    QPushButton* Button1 = nullptr;
    QPushButton* Button2 = nullptr;
    QStatusBar* StatusBar1 = nullptr;
    QMenu* Help1 = nullptr;
    QAction* visitHomepage1 = nullptr;

    // The text of the status line.
    QString StatusText() const;
    // The state shared with the patch run.
    PatchState& state() { return state_; }
    EditionFeatures& edition() { return *edition_; }
    PatchRun& run() { return run_; }
    // A step of the patch run waits in its 500 ms pause; the window's
    // handlers run meanwhile.
    bool Pausing() const;

public Q_SLOTS:
    void Button1Click();
    void Button2Click();
    void visitHomepage1Click();
    void RadioButton1Click();
    void RadioButton2Click();
    void RadioButton4Click();
    void stadiumChange();
    void gamespeedChange();
    void difficultyChange();
    void gamelengthChange();

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    void BuildComponents();
    void FillBoxes();
    void ApplyPreset(League league);
    void SelectLeague(League league);
    void RunStep(PatchRun::Next next, unsigned generation);
    void AfterPause();
    // Runs one part of a step; false when it failed and the run has ended.
    bool RunPart(const std::function<void()>& part);
    void FormClose();

    // PatchRunView
    std::string BoxText(ChoiceBox box) const override;
    void SetStatusLine(const std::string& text) override;
    void SetButtonsEnabled(bool install, bool remove) override;

    std::unique_ptr<EditionFeatures> edition_;
    PatchState state_;
    PatchRun run_;
    unsigned runGeneration_ = 0;
    // The run's pause and the step it belongs to. Starting a newer run's
    // pause drops an older run's.
    QTimer* pause_ = nullptr;
    PatchRun::Next pausedStep_ = PatchRun::Next::End;
    // A part of a step is running (and may handle messages inside it).
    bool stepRunning_ = false;
    // "Install Patch" was pressed while a part was running.
    bool startPending_ = false;
    QLabel* statusText_ = nullptr;
    int customLengthCount_ = 1;
};

} // namespace patcher
