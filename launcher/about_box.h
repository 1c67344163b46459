#pragma once

#include <QDialog>

#include <string>

class QLabel;
class QPushButton;

namespace launcher {

// The About box: the launcher's picture, title, version and credits.
class TForm4 : public QDialog {
    Q_OBJECT

public:
    // Sets the label Version to "Version " + programVersion.
    TForm4(QWidget* owner, const std::string& programVersion);

    QLabel* ProgramIcon = nullptr;
    QLabel* Label5 = nullptr; // the title
    QLabel* Version = nullptr;
    QLabel* Label3 = nullptr; // the author
    QLabel* Label2 = nullptr; // contact
    QLabel* Label10 = nullptr; // thanks to the hosting community, clickable
    QLabel* Label4 = nullptr;
    QLabel* Label6 = nullptr; // the direct-IP tool and its maker, clickable
    QLabel* Label7 = nullptr; // the match recorder and viewer
    QLabel* Label1 = nullptr; // the lag monitor
    QPushButton* Button1 = nullptr; // "Cool!"

public Q_SLOTS:
    void Button1Click();
    void Label6Click();
    void Label10Click();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
};

// The About box shown modally while it lives (null otherwise).
extern TForm4* Form4;

} // namespace launcher
