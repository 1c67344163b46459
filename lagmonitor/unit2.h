#pragma once

#include <QWidget>

#include <string>

class QLabel;
class QPushButton;

namespace lagmonitor {

class TForm1;

// The update notice: shown in place of the main window when the league's
// version file names another version, with the download, the forum page and
// the way out.
class TForm2 : public QWidget {
    Q_OBJECT

public:
    explicit TForm2(TForm1* form1, QWidget* parent = nullptr);

    // Asks the league's server for the newest version (once, one second
    // after start-up).
    void updatecheck();

    std::string newversion;
    std::string downloadurl;

    QLabel* Label1 = nullptr;
    QPushButton* Button1 = nullptr;
    QPushButton* Button2 = nullptr;
    QPushButton* Button3 = nullptr;

public Q_SLOTS:
    void Button1Click();
    void Button2Click();
    void Button3Click();

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    void FormShow();

    TForm1* form1_;
};

} // namespace lagmonitor
