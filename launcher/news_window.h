#pragma once

#include "platform/http_client.h"

#include <QWidget>

#include <filesystem>
#include <string>

class QTextBrowser;

namespace launcher {

// The news window: a page built once at start-up from the suite's web host
// and shown beside the main window. Created hidden; shown by the main
// window's start-up and by the News menu; closing only hides it.
class TNews : public QWidget {
    Q_OBJECT

public:
    // Makes the launcher's folder the current folder, fetches the texts
    // (bounded, see news_page.h), writes "tmp.htm" and loads it. When the
    // file cannot be written the page is shown from memory all the same.
    // `mainWindow` is the window re-centred when this one closes (may be
    // null).
    TNews(QWidget* mainWindow, std::filesystem::path appDir, const std::string& programVersion,
        QWidget* parent = nullptr);

    QTextBrowser* Browser = nullptr;
    platform::HttpClient IdHTTP1;

    // The page as built at start-up.
    const std::string& PageText() const { return page_; }

protected:
    // Runs FormClose, then hides.
    void closeEvent(QCloseEvent* event) override;

private:
    // Deletes "tmp.htm" and re-centres the main window on the desktop.
    void FormClose();

    QWidget* mainWindow_;
    std::filesystem::path appDir_;
    std::string page_;
};

// Where the main window stands while the news window is shown beside it.
inline constexpr int kMainWindowLeft = 104;
inline constexpr int kMainWindowTop = 220;
inline constexpr int kNewsWindowLeft = 525;
inline constexpr int kNewsWindowTop = 220;

// Centres a window on the desktop (of its own screen).
void CentreOnDesktop(QWidget* window);

} // namespace launcher
