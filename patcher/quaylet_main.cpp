#include "patcher/quaylet_main.h"

#include "patcher/artwork.h"
#include "patcher/choice_tables.h"
#include "platform/forms/caption_fit.h"
#include "platform/forms/message_box.h"
#include "platform/settings.h"
#include "platform/shell.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QComboBox>
#include <QCompleter>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QStatusBar>
#include <QTimer>

#include <exception>
#include <filesystem>
#include <system_error>

namespace patcher {
namespace {

constexpr int kClientWidth = 400;
constexpr int kClientHeight = 287;
constexpr int kStatusHeight = 19;
constexpr int kColumnLeft = 240;
constexpr int kBoxWidth = 145;
constexpr int kButtonsLeft = 228;
constexpr int kButtonWidth = 84;

QComboBox* NewChoiceBox(QWidget* parent, const char* name, int top)
{
    auto* box = new QComboBox(parent);
    box->setObjectName(name);
    box->setEditable(true);
    // Typed text stays typed text; it never becomes an entry of its own, and
    // only an entry spelt with the same case completes or replaces it
    // ("faster" stays "faster").
    box->setInsertPolicy(QComboBox::NoInsert);
    box->completer()->setCaseSensitivity(Qt::CaseSensitive);
    box->setGeometry(kColumnLeft, top, kBoxWidth, 21);
    return box;
}

QLabel* NewLabel(QWidget* parent, const char* name, const char* text, int top)
{
    auto* label = new QLabel(text, parent);
    label->setObjectName(name);
    QFont font = label->font();
    font.setBold(true);
    font.setPointSize(10);
    label->setFont(font);
    label->setGeometry(kColumnLeft, top, kBoxWidth, 16);
    return label;
}

QRadioButton* NewRadioButton(QWidget* parent, const char* name, const char* caption, int left, int top, int width)
{
    auto* button = new QRadioButton(caption, parent);
    button->setObjectName(name);
    button->setGeometry(left, top, width, 17);
    return button;
}

} // namespace

TForm1::TForm1(std::unique_ptr<EditionFeatures> edition, QWidget* parent)
    : QMainWindow(parent,
        Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint
            | Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint)
    , edition_(std::move(edition))
    , run_(state_, *this, PatchRun::Options { edition_->MatchWatch() })
{
    setObjectName("Form1");
    setWindowTitle(QString::fromStdString(edition_->Caption()));
    QFont formFont("MS Sans Serif");
    formFont.setPointSize(8);
    setFont(formFont);
    BuildComponents();
    pause_ = new QTimer(this);
    pause_->setObjectName("pause");
    pause_->setSingleShot(true);
    pause_->setInterval(static_cast<int>(PatchRun::kPauseMs));
    connect(pause_, &QTimer::timeout, this, &TForm1::AfterPause);

    Button2->setEnabled(false);
    SetStatusLine(PatchRun::kIdleStatus);
    FillBoxes();

    setFixedSize(kClientWidth, kClientHeight + menuBar()->sizeHint().height());
    platform::forms::FitTexts(this);
    if (const QScreen* screen = QGuiApplication::primaryScreen())
        move(screen->availableGeometry().center() - rect().center());
}

TForm1::~TForm1() = default;

void TForm1::BuildComponents()
{
    auto* client = new QWidget(this);
    client->setObjectName("client");
    client->setFixedSize(kClientWidth, kClientHeight - kStatusHeight);
    setCentralWidget(client);

    Image1 = new QLabel(client);
    Image1->setObjectName("Image1");
    Image1->setGeometry(0, 0, 225, 249);
    Image1->setPixmap(DrawArtwork(QSize(225, 249)));

    Label1 = NewLabel(client, "Label1", "Stadium", 4);
    stadium = NewChoiceBox(client, "stadium", 21);
    Label2 = NewLabel(client, "Label2", "Game Speed", 46);
    gamespeed = NewChoiceBox(client, "gamespeed", 63);
    Label3 = NewLabel(client, "Label3", "Difficulty Level", 88);
    difficulty = NewChoiceBox(client, "difficulty", 105);
    Label4 = NewLabel(client, "Label4", "Game Length", 130);
    Label4->setEnabled(false);
    gamelength = NewChoiceBox(client, "gamelength", 147);
    gamelength->setEnabled(false);
    QFont struckOut = gamelength->font();
    struckOut.setStrikeOut(true);
    gamelength->setFont(struckOut);

    RadioButton1 = NewRadioButton(client, "RadioButton1", "Varlo", kColumnLeft, 174, 70);
    RadioButton2 = NewRadioButton(client, "RadioButton2", "Clanbase", kColumnLeft + 75, 174, 75);
    RadioButton3 = NewRadioButton(client, "RadioButton3", "Other", kColumnLeft, 192, 70);
    RadioButton4 = NewRadioButton(client, "RadioButton4", "Varlo Offline Events", kColumnLeft, 210, 150);
    RadioButton1->setChecked(true);

    // The two buttons share the room between the picture and the edge.
    Button1 = new QPushButton("Install Patch", client);
    Button1->setObjectName("Button1");
    Button1->setGeometry(kButtonsLeft, 234, kButtonWidth, 25);
    Button2 = new QPushButton("Remove Patch", client);
    Button2->setObjectName("Button2");
    Button2->setGeometry(kButtonsLeft + kButtonWidth + 2, 234, kButtonWidth, 25);

    StatusBar1 = new QStatusBar(this);
    StatusBar1->setObjectName("StatusBar1");
    StatusBar1->setSizeGripEnabled(false);
    statusText_ = new QLabel(StatusBar1);
    StatusBar1->addWidget(statusText_, 1);
    setStatusBar(StatusBar1);

    Help1 = menuBar()->addMenu("Menu");
    Help1->setObjectName("Help1");
    visitHomepage1 = Help1->addAction("visit Homepage");
    visitHomepage1->setObjectName("visitHomepage1");

    connect(Button1, &QPushButton::clicked, this, &TForm1::Button1Click);
    connect(Button2, &QPushButton::clicked, this, &TForm1::Button2Click);
    connect(visitHomepage1, &QAction::triggered, this, &TForm1::visitHomepage1Click);
    // A button becoming selected, by a click or by a classifier, applies its
    // preset; clicking the selected button again changes nothing.
    connect(RadioButton1, &QRadioButton::toggled, this, [this](bool on) {
        if (on)
            RadioButton1Click();
    });
    connect(RadioButton2, &QRadioButton::toggled, this, [this](bool on) {
        if (on)
            RadioButton2Click();
    });
    connect(RadioButton4, &QRadioButton::toggled, this, [this](bool on) {
        if (on)
            RadioButton4Click();
    });
    // Only the user's own changes run the change handlers, never a selection
    // made from code.
    auto onUserChange = [this](QComboBox* box, void (TForm1::*handler)()) {
        connect(box, &QComboBox::activated, this, handler);
        connect(box->lineEdit(), &QLineEdit::textEdited, this, handler);
    };
    onUserChange(stadium, &TForm1::stadiumChange);
    onUserChange(gamespeed, &TForm1::gamespeedChange);
    onUserChange(difficulty, &TForm1::difficultyChange);
    if (edition_->HasGameLengthHandler())
        onUserChange(gamelength, &TForm1::gamelengthChange);
}

void TForm1::FillBoxes()
{
    const std::pair<QComboBox*, ChoiceBox> boxes[] = {
        { stadium, ChoiceBox::Stadium },
        { gamespeed, ChoiceBox::GameSpeed },
        { difficulty, ChoiceBox::Difficulty },
        { gamelength, ChoiceBox::GameLength },
    };
    for (const auto& [box, kind] : boxes) {
        box->clear();
        for (const ChoiceEntry& entry : ChoiceEntries(kind))
            box->addItem(QString::fromUtf8(entry.text.data(), static_cast<qsizetype>(entry.text.size())));
        box->setCurrentIndex(StartEntry(kind));
    }
}

QString TForm1::StatusText() const
{
    return statusText_->text();
}

void TForm1::Button1Click()
{
    const unsigned generation = ++runGeneration_;
    // A click while a step of the run handles messages inside it (the
    // report's wait for the Internet time) starts the new run once that step
    // is over: no pass runs inside another, and a match gives one report.
    if (stepRunning_) {
        startPending_ = true;
        return;
    }
    RunStep(run_.Begin(), generation);
}

// One step of the run: its parts before and after the pause, then the
// window's pending messages. The pause waits in the event loop, so the window
// repaints and answers meanwhile, and a handler that runs during a pause acts
// as if it ran at the step's message point: a pass has read the boxes before
// its pause, so a changed box counts from the next pass; after "Remove Patch"
// the pass writes nothing more into the game (the status line already says
// "not running") but still watches the match, and the run ends after it.
// Closing the window ends the run at once. A newer "Install Patch" drops the
// older run's pause, and the older run stops at its next part.
void TForm1::RunStep(PatchRun::Next next, unsigned generation)
{
    if (next == PatchRun::Next::End || generation != runGeneration_)
        return;
    pause_->stop();
    if (next == PatchRun::Next::Pass && !RunPart([this] { run_.PassStart(); }))
        return;
    pausedStep_ = next;
    pause_->start();
}

bool TForm1::Pausing() const
{
    return pause_->isActive();
}

void TForm1::AfterPause()
{
    // The window closed during the pause.
    if (state_.LoopState == 3)
        return;
    const PatchRun::Next next = pausedStep_;
    const unsigned generation = runGeneration_;
    const bool finished
        = next == PatchRun::Next::Wait ? RunPart([this] { run_.Wait(); }) : RunPart([this] { run_.PassFinish(); });
    if (!finished)
        return;
    QCoreApplication::processEvents();
    QTimer::singleShot(0, this, [this, next, generation] {
        if (generation != runGeneration_)
            return;
        RunStep(next == PatchRun::Next::Wait ? run_.AfterWait() : run_.AfterPass(), generation);
    });
}

bool TForm1::RunPart(const std::function<void()>& part)
{
    stepRunning_ = true;
    bool finished = true;
    try {
        part();
    } catch (const std::exception& error) {
        // A failure inside a pass ends the run where it stands.
        stepRunning_ = false;
        platform::forms::ShowBox(
            this, { QApplication::applicationName().toStdString(), error.what(), platform::forms::BoxIcon::Error });
        finished = false;
    }
    stepRunning_ = false;
    if (startPending_) {
        startPending_ = false;
        const unsigned generation = runGeneration_;
        QTimer::singleShot(0, this, [this, generation] {
            if (generation == runGeneration_)
                RunStep(run_.Begin(), generation);
        });
    }
    return finished;
}

void TForm1::Button2Click()
{
    state_.LoopState = 1;
    state_.PatchShown = false;
    state_.Stopped = true;
    Button1->setEnabled(true);
    SetStatusLine(PatchRun::kIdleStatus);
    Button2->setEnabled(false);
}

void TForm1::visitHomepage1Click()
{
    platform::ShellOpen(platform::settings::Get("BotHomePageUrl"));
}

void TForm1::ApplyPreset(League league)
{
    const std::optional<LeaguePreset> preset = PresetFor(league);
    if (!preset)
        return;
    stadium->setCurrentIndex(preset->stadiumEntry);
    gamespeed->setCurrentIndex(preset->gameSpeedEntry);
    difficulty->setCurrentIndex(preset->difficultyEntry);
}

void TForm1::RadioButton1Click()
{
    ApplyPreset(League::Varlo);
}

void TForm1::RadioButton2Click()
{
    ApplyPreset(League::Clanbase);
}

void TForm1::RadioButton4Click()
{
    ApplyPreset(League::VarloOfflineEvents);
}

void TForm1::SelectLeague(League league)
{
    QRadioButton* buttons[] = { RadioButton1, RadioButton2, RadioButton3, RadioButton4 };
    buttons[static_cast<int>(league) - 1]->setChecked(true);
}

void TForm1::stadiumChange()
{
    SelectLeague(ClassifyBoxes(ChangedBox::Stadium, BoxText(ChoiceBox::Stadium), BoxText(ChoiceBox::GameSpeed),
        BoxText(ChoiceBox::Difficulty)));
}

void TForm1::gamespeedChange()
{
    SelectLeague(ClassifyBoxes(ChangedBox::GameSpeedOrDifficulty, BoxText(ChoiceBox::Stadium),
        BoxText(ChoiceBox::GameSpeed), BoxText(ChoiceBox::Difficulty)));
}

void TForm1::difficultyChange()
{
    gamespeedChange();
}

void TForm1::gamelengthChange()
{
    if (gamelength->currentText() != "custom")
        return;
    platform::forms::ShowBox(this,
        { QApplication::applicationName().toStdString(), "Its not fully implemented. DONT USE IT!",
            platform::forms::BoxIcon::Information });
    // The custom length in seconds is never set, so this is always 0.
    constexpr int customLengthSeconds = 0;
    const QString entry = QString::number(customLengthSeconds / 60) + " Minutes";
    gamelength->addItem(entry);
    gamelength->setEditText(entry);
    ++customLengthCount_;
    gamelength->setCurrentIndex(customLengthCount_ + 6);
}

void TForm1::closeEvent(QCloseEvent* event)
{
    FormClose();
    event->accept();
}

void TForm1::FormClose()
{
    for (const std::string& name : edition_->FilesDeletedOnClose()) {
        std::error_code ignored;
        std::filesystem::remove(name, ignored);
    }
    QCoreApplication::processEvents();
    state_.Stopped = true;
    state_.LoopState = 3;
}

std::string TForm1::BoxText(ChoiceBox box) const
{
    const QComboBox* boxes[] = { stadium, gamespeed, difficulty, gamelength };
    return boxes[static_cast<int>(box)]->currentText().toStdString();
}

void TForm1::SetStatusLine(const std::string& text)
{
    statusText_->setText(QString::fromStdString(text));
    platform::forms::FitCaption(statusText_);
}

void TForm1::SetButtonsEnabled(bool install, bool remove)
{
    Button1->setEnabled(install);
    Button2->setEnabled(remove);
}

} // namespace patcher
