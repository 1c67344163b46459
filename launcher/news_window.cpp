#include "launcher/news_window.h"

#include "launcher/news_page.h"

#include <QCloseEvent>
#include <QFile>
#include <QGuiApplication>
#include <QScreen>
#include <QStringDecoder>
#include <QTextBrowser>

#include <system_error>

namespace launcher {
namespace {

namespace fs = std::filesystem;

// The page's text: its bytes as UTF-8 when they are, else as an ANSI page
// (Latin-1 stands in for it).
QString DecodePage(const QByteArray& bytes)
{
    QStringDecoder utf8(QStringDecoder::Utf8);
    QString text = utf8.decode(bytes);
    if (!utf8.hasError())
        return text;
    return QString::fromLatin1(bytes);
}

// Shows the local page only: nothing is fetched from the network, links are
// not followed, and the page's own bytes are decoded as the page was written.
class NewsBrowser : public QTextBrowser {
public:
    explicit NewsBrowser(QWidget* parent)
        : QTextBrowser(parent)
    {
        setOpenLinks(false);
        setOpenExternalLinks(false);
    }

    QVariant loadResource(int type, const QUrl& name) override
    {
        if (!name.isLocalFile() && !name.isRelative())
            return {};
        if (type == QTextDocument::HtmlResource) {
            QFile file(name.toLocalFile());
            if (!file.open(QIODevice::ReadOnly))
                return {};
            return DecodePage(file.readAll());
        }
        return QTextBrowser::loadResource(type, name);
    }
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

    Browser = new NewsBrowser(this);
    Browser->setObjectName("Browser");
    Browser->setGeometry(0, 0, 417, 297);

    std::error_code ignored;
    fs::current_path(appDir_, ignored);
    const std::string language = ReadNewsLanguage(appDir_);
    const NewsTexts texts = FetchNewsTexts(IdHTTP1, language);
    page_ = BuildNewsPage(texts, language, programVersion);

    // A launcher in a folder the user cannot write still shows its page.
    if (WriteNewsPage(appDir_, page_)) {
        const fs::path file = fs::absolute(appDir_ / kNewsPageFile, ignored);
        Browser->setSource(QUrl::fromLocalFile(QString::fromStdString(file.string())));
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
