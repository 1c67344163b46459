#include "launcher/news_window.h"

#include "launcher/news_page.h"
#include "platform/windows_text.h"

#include <QCloseEvent>
#include <QFile>
#include <QGuiApplication>
#include <QImage>
#include <QScreen>
#include <QTextBrowser>

#include <system_error>

namespace launcher {
namespace {

namespace fs = std::filesystem;

// The page's text as the text browser is given it: its bytes as UTF-8 when
// they are, else as an ANSI page (code page 1252).
QString DecodePage(const QByteArray& bytes)
{
    return QString::fromStdString(PageForTextBrowser(platform::AsUtf8(bytes.toStdString())));
}

// Shows the page file and nothing else: no link is followed, and nothing the
// page names (pictures, style sheets, frames), local or remote, is read or
// fetched.
class NewsBrowser : public QTextBrowser {
public:
    NewsBrowser(QWidget* parent, QUrl page)
        : QTextBrowser(parent)
        , page_(std::move(page))
    {
        setOpenLinks(false);
        setOpenExternalLinks(false);
    }

    QVariant loadResource(int type, const QUrl& name) override
    {
        if (type == QTextDocument::HtmlResource && name == page_) {
            QFile file(name.toLocalFile());
            if (!file.open(QIODevice::ReadOnly))
                return QString();
            return DecodePage(file.readAll());
        }
        // Every other answer is empty but not null: for a null answer the
        // document reads a local file itself, and for a null picture the
        // picture handler loads the picture's name as a file.
        if (type == QTextDocument::ImageResource) {
            QImage nothing(1, 1, QImage::Format_ARGB32);
            nothing.fill(Qt::transparent);
            return nothing;
        }
        return QString();
    }

private:
    const QUrl page_;
};

} // namespace

TNews::TNews(QWidget* mainWindow, fs::path appDir, const std::string& programVersion, QWidget* parent)
    : QWidget(parent, Qt::Window)
    , mainWindow_(mainWindow)
    , appDir_(std::move(appDir))
{
    setObjectName("News");
    setWindowTitle("News");
    setWindowFlags(Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint
        | Qt::WindowCloseButtonHint | Qt::MSWindowsFixedSizeDialogHint);
    setFixedSize(417, 298);
    move(kNewsWindowLeft, kNewsWindowTop);

    std::error_code ignored;
    const QUrl pageUrl
        = QUrl::fromLocalFile(QString::fromStdString(fs::absolute(appDir_ / kNewsPageFile, ignored).string()));
    Browser = new NewsBrowser(this, pageUrl);
    Browser->setObjectName("Browser");
    Browser->setGeometry(0, 0, 417, 297);

    fs::current_path(appDir_, ignored);
    const std::string language = ReadNewsLanguage(appDir_);
    const NewsTexts texts = FetchNewsTexts(IdHTTP1, language);
    page_ = BuildNewsPage(texts, language, programVersion);

    // A launcher in a folder the user cannot write still shows its page.
    if (WriteNewsPage(appDir_, page_)) {
        Browser->setSource(pageUrl);
    } else {
        Browser->setHtml(DecodePage(QByteArray::fromStdString(page_)));
    }
}

void TNews::closeEvent(QCloseEvent* event)
{
    FormClose();
    event->accept();
}

void TNews::FormClose()
{
    std::error_code ignored;
    fs::current_path(appDir_, ignored);
    DeleteNewsPage(appDir_);
    CentreOnDesktop(mainWindow_);
}

void CentreOnDesktop(QWidget* window)
{
    if (window == nullptr)
        return;
    QScreen* screen = window->screen() != nullptr ? window->screen() : QGuiApplication::primaryScreen();
    if (screen == nullptr)
        return;
    const QRect desktop = screen->virtualGeometry();
    const QSize size = window->frameGeometry().size();
    window->move(desktop.center() - QPoint(size.width() / 2, size.height() / 2));
}

} // namespace launcher
