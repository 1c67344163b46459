// The handlers the main window calls, the news window and the About box, in
// this process (Qt's offscreen platform), against the loopback web server and
// real files; boxes and the desktop's "open" answered through their seams.
#include "launcher/about_box.h"
#include "launcher/feature_handlers.h"
#include "launcher/news_page.h"
#include "launcher/news_window.h"
#include "platform/forms/message_box.h"
#include "platform/http_client.h"
#include "platform/shell.h"
#include "tests/platform/child_program.h"
#include "tests/support/env/scoped_env.h"
#include "tests/support/files/scratch_folder.h"
#include "tests/support/qt/test_application.h"
#include "tests/support/servers/daytime_server.h"
#include "tests/support/servers/loopback_http_server.h"
#include "tests/support/servers/scoped_settings.h"

#include <QApplication>
#include <QClipboard>
#include <QGuiApplication>
#include <QImage>
#include <QLabel>
#include <QMouseEvent>
#include <QPushButton>
#include <QScreen>
#include <QTextBrowser>
#include <QTextDocument>
#include <QTimer>

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;
using platform::forms::BoxAnswer;
using platform::forms::BoxButtons;
using platform::forms::BoxIcon;
using platform::forms::BoxRequest;

constexpr const char* kVersionPath = "/pafiledb/uploads/launcher/Harbinet07.txt";
constexpr const char* kAdPath = "/pafiledb/uploads/launcher/news/ad.htm";
constexpr const char* kGermanPath = "/pafiledb/uploads/launcher/news/de.htm";
constexpr const char* kEnglishPath = "/pafiledb/uploads/launcher/news/en.htm";
constexpr const char* kIpPath = "/pafiledb/uploads/launcher/ip.php";
constexpr const char* kBotHome = "http://127.0.0.1:9/vennick/";

class FeaturesTest : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        testsupport::StartTestApplication("Harbinet07", testsupport::TestDisplay::Offscreen);
    }

    void SetUp() override
    {
        settings_.emplace(std::vector<std::pair<std::string, std::string>> {
            { "SuiteWebHost", server_.HostPort() },
            { "BotHomeDomain", "vennick.example" },
            { "BotHomePageUrl", kBotHome },
            { "ToolMakerSiteUrl", "http://127.0.0.1:9/tool-maker/" },
        });
        platform::forms::SetBoxHandler([this](const BoxRequest& request) {
            boxes_.push_back(request);
            if (answers_.empty())
                return request.buttons == BoxButtons::Ok ? BoxAnswer::Ok : BoxAnswer::Cancel;
            const BoxAnswer answer = answers_.front();
            answers_.pop_front();
            return answer;
        });
        platform::SetShellOpenHandler([this](const std::string& address) {
            opened_.push_back(address);
            return true;
        });
        mainWindow_ = std::make_unique<QWidget>();
        mainWindow_->setFixedSize(417, 279);
        mainWindow_->move(104, 220);
    }

    void TearDown() override
    {
        platform::forms::SetBoxHandler({});
        platform::SetShellOpenHandler({});
    }

    void ServeAll()
    {
        server_.Serve(kVersionPath, 200, "1.1.8.0");
        server_.Serve(kAdPath, 200, "<a href=\"http://127.0.0.1:9/ad\">Ad</a>\r\n<b>two lines</b>");
        server_.Serve(kGermanPath, 200, "<p>Neuigkeiten</p>");
        server_.Serve(kEnglishPath, 200, "<p>News of the week</p>");
    }

    std::vector<std::string> Texts() const
    {
        std::vector<std::string> texts;
        for (const BoxRequest& box : boxes_)
            texts.push_back(box.text);
        return texts;
    }

    QPoint DesktopCentredPosition() const
    {
        const QRect desktop = mainWindow_->screen()->virtualGeometry();
        const QSize size = mainWindow_->frameGeometry().size();
        return desktop.center() - QPoint(size.width() / 2, size.height() / 2);
    }

    testsupport::LoopbackHttpServer server_;
    std::optional<testsupport::ScopedSettings> settings_;
    testsupport::ScratchFolder app_;
    std::vector<BoxRequest> boxes_;
    std::deque<BoxAnswer> answers_;
    std::vector<std::string> opened_;
    std::unique_ptr<QWidget> mainWindow_;
};

// --- Update check -------------------------------------------------------

struct UpdateCase {
    const char* name;
    int status;
    std::string body;
    std::string shown; // the one box's text
    int rereads; // how often the own version is read again
};

void PrintTo(const UpdateCase& value, std::ostream* out)
{
    *out << value.name;
}

class UpdateCheck : public FeaturesTest, public ::testing::WithParamInterface<UpdateCase> { };

TEST_P(UpdateCheck, ComparesTheWholeVersionFile)
{
    const UpdateCase& check = GetParam();
    server_.Serve(kVersionPath, check.status, check.body);
    int rereads = 0;
    answers_ = { BoxAnswer::Cancel };
    platform::HttpClient client;
    launcher::features::CheckForUpdate(mainWindow_.get(), client, [&] {
        ++rereads;
        return std::string("1.1.7.0");
    });
    ASSERT_EQ(Texts(), std::vector<std::string> { check.shown });
    EXPECT_EQ(rereads, check.rereads);
    EXPECT_TRUE(opened_.empty()) << "Cancel opens nothing";
}

INSTANTIATE_TEST_SUITE_P(Launcher, UpdateCheck,
    ::testing::Values(UpdateCase { "Equal", 200, "1.1.7.0", "No Updates available", 1 },
        UpdateCase { "EqualWithLineBreak", 200, "1.1.7.0\r\n", "Go to vennick.example now?", 1 },
        UpdateCase { "Older", 200, "1.1.6.0", "Go to vennick.example now?", 1 },
        UpdateCase { "Empty", 200, "", "Go to vennick.example now?", 1 },
        UpdateCase { "NotFound", 404, "1.1.7.0", "unable to check for updates", 0 }),
    [](const auto& testInfo) { return testInfo.param.name; });

TEST_F(FeaturesTest, UpdateQuestionAnsweredOkOpensTheBotHomePage)
{
    server_.Serve(kVersionPath, 200, "1.2.0.0");
    answers_ = { BoxAnswer::Ok };
    platform::HttpClient client;
    launcher::features::CheckForUpdate(mainWindow_.get(), client, [] { return std::string("1.1.7.0"); });
    ASSERT_EQ(boxes_.size(), 1u);
    EXPECT_EQ(boxes_[0].caption, "Update available!");
    EXPECT_EQ(boxes_[0].icon, BoxIcon::Question);
    EXPECT_EQ(boxes_[0].buttons, BoxButtons::OkCancel);
    EXPECT_EQ(opened_, std::vector<std::string> { kBotHome });
}

TEST_F(FeaturesTest, UpdateCheckWithTheWebHostDown)
{
    testsupport::ClosedPort closed;
    testsupport::ScopedSettings down({ { "SuiteWebHost", closed.HostPort() } });
    platform::HttpClient client;
    launcher::features::CheckForUpdate(mainWindow_.get(), client, [] { return std::string("1.1.7.0"); });
    EXPECT_EQ(Texts(), std::vector<std::string> { "unable to check for updates" });
}

// --- IP ---------------------------------------------------------------------

TEST_F(FeaturesTest, IpGoesToTheClipboardAndAMessage)
{
    server_.Serve(kIpPath, 200, "<html><IP>84.160.12.7</IP></html>");
    platform::HttpClient client;
    launcher::features::ShowExternalIP(mainWindow_.get(), client);
    EXPECT_EQ(QGuiApplication::clipboard()->text().toStdString(), "84.160.12.7");
    ASSERT_EQ(boxes_.size(), 1u);
    EXPECT_EQ(boxes_[0].text, "84.160.12.7");
    EXPECT_EQ(boxes_[0].icon, BoxIcon::None);
}

// The message shows a line's worth of the text between the page's markers,
// as it stands (its form is not checked), so the box is laid out at once;
// the clipboard takes the whole text.
TEST_F(FeaturesTest, TheIpMessageShowsALinesWorthOfThePagesText)
{
    const std::string line(64, '7');
    std::string umlauts;
    for (int i = 0; i < 65; ++i)
        umlauts += "\u00E4";
    const struct {
        const char* name;
        std::string ip;
        std::string shown;
    } cases[] = {
        { "an IPv6 address", "2001:db8:85a3:8d3:1319:8a2e:370:7348", "2001:db8:85a3:8d3:1319:8a2e:370:7348" },
        { "a line's worth", line, line },
        { "one character more", line + "8", line + "..." },
        { "a page's worth", std::string(8000, 'x'), std::string(64, 'x') + "..." },
        { "characters of two bytes", umlauts, umlauts.substr(0, 128) + "..." },
        { "bytes of no character", std::string(200, '\x80'), std::string(64, '\x80') + "..." },
        { "line ends", std::string(100, '\n'), std::string(64, '\n') + "..." },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        boxes_.clear();
        server_.Serve(kIpPath, 200, "<html><IP>" + c.ip + "</IP></html>");
        platform::HttpClient client;
        launcher::features::ShowExternalIP(mainWindow_.get(), client);
        EXPECT_EQ(QGuiApplication::clipboard()->text(), QString::fromStdString(c.ip));
        ASSERT_EQ(boxes_.size(), 1u);
        EXPECT_EQ(boxes_[0].text, c.shown);
    }
}

TEST_F(FeaturesTest, FailedIpLookupShowsTheClientsErrorAndKeepsTheClipboard)
{
    const struct {
        int status;
        std::string body;
        const char* error;
    } cases[] = {
        { 404, "<IP>1.2.3.4</IP>", "404" },
        // As large as the client takes at all: the lookup reads no more
        // than a few KB of it.
        { 200, "<IP>" + std::string(16 * 1024 * 1024 - 9, '7') + "</IP>", "Answer too large" },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.error);
        boxes_.clear();
        QGuiApplication::clipboard()->setText("kept");
        server_.Serve(kIpPath, c.status, c.body);
        platform::HttpClient client;
        launcher::features::ShowExternalIP(mainWindow_.get(), client);
        EXPECT_EQ(QGuiApplication::clipboard()->text().toStdString(), "kept");
        ASSERT_EQ(boxes_.size(), 1u);
        EXPECT_EQ(boxes_[0].icon, BoxIcon::Error);
        EXPECT_NE(boxes_[0].text.find(c.error), std::string::npos) << boxes_[0].text;
    }
}

// --- Links ------------------------------------------------------------------

TEST_F(FeaturesTest, LinksOpenTheirSettingsAddresses)
{
    testsupport::ScopedSettings links({
        { "SuiteWebHost", "127.0.0.1:8080" },
        { "IrcNetworkHost", "127.0.0.1" },
        { "LeagueSiteUrl", "http://127.0.0.1/league" },
        { "ControllerSiteUrl", "http://127.0.0.1/controller" },
        { "NewsSiteUrl1", "http://127.0.0.1/news1" },
        { "NewsSiteUrl2", "http://127.0.0.1/news2" },
        { "BotHomePageUrl", "http://127.0.0.1/bot" },
        { "ToolMakerSiteUrl", "http://127.0.0.1/tool" },
    });
    using launcher::Link;
    const std::vector<std::pair<Link, std::string>> cases = {
        { Link::IrcChannel, "irc://127.0.0.1/Vennick" },
        { Link::League, "http://127.0.0.1/league" },
        { Link::ControllerSite, "http://127.0.0.1/controller" },
        { Link::NewsSite1, "http://127.0.0.1/news1" },
        { Link::NewsSite2, "http://127.0.0.1/news2" },
        { Link::HostSite, "http://127.0.0.1:8080/" },
        { Link::BotHomePage, "http://127.0.0.1/bot" },
        { Link::ToolMakerSite, "http://127.0.0.1/tool" },
    };
    for (const auto& [link, address] : cases)
        launcher::OpenLink(link);
    ASSERT_EQ(opened_.size(), cases.size());
    for (std::size_t i = 0; i < cases.size(); ++i)
        EXPECT_EQ(opened_[i], cases[i].second);
}

// --- Game-file handlers ----------------------------------------------------

TEST_F(FeaturesTest, BackupAsksFirstAndOnlyOkGoesOn)
{
    testsupport::ScratchFolder game;
    game.Write("locale.ini", "[OPTIONS]\r\n");
    game.Write("data/input/devdata.dat", "data");

    answers_ = { BoxAnswer::Cancel, BoxAnswer::Cancel };
    launcher::features::CreateBackup(mainWindow_.get(), app_.path(), game.path());
    launcher::features::RestoreBackup(mainWindow_.get(), app_.path(), game.path());
    EXPECT_EQ(Texts(), (std::vector<std::string> { "Create backup?", "Restore backup?" }));
    EXPECT_FALSE(fs::exists(app_.path() / "backups"));

    boxes_.clear();
    answers_ = { BoxAnswer::Ok };
    launcher::features::CreateBackup(mainWindow_.get(), app_.path(), game.path());
    ASSERT_EQ(Texts(), (std::vector<std::string> { "Create backup?", "Backup created." }));
    EXPECT_EQ(boxes_[0].caption, "Backup");
    EXPECT_EQ(boxes_[0].icon, BoxIcon::Question);
    EXPECT_EQ(boxes_[0].buttons, BoxButtons::OkCancel);
    EXPECT_EQ(boxes_[1].caption, "Harbinet07");
    EXPECT_EQ(boxes_[1].icon, BoxIcon::None);
    EXPECT_EQ(app_.Read("backups/fifa07/devdata.dat"), "data");
}

TEST_F(FeaturesTest, FailedGameFileActionShowsAnErrorBox)
{
    testsupport::ScratchFolder game;
    launcher::features::InstallFrameRatePatch(mainWindow_.get(), app_.path(), game.path());
    ASSERT_EQ(boxes_.size(), 1u);
    EXPECT_EQ(boxes_[0].icon, BoxIcon::Error);
    EXPECT_EQ(boxes_[0].text.rfind("Frame Rate Patch not installed.\n", 0), 0u) << boxes_[0].text;
}

TEST_F(FeaturesTest, SuperstartSaysNothingWhenItWorked)
{
    testsupport::ScratchFolder game;
    launcher::features::SuperstartOn(mainWindow_.get(), game.path());
    launcher::features::SuperstartOff(mainWindow_.get(), game.path());
    EXPECT_TRUE(boxes_.empty());
    EXPECT_NE(game.Read("locale.ini").find("VIDEO=1\r\n"), std::string::npos);
}

// --- News page and window ---------------------------------------------------

struct NewsCase {
    const char* name;
    std::optional<std::string> setting; // "News" in Harbinet.ini, none: missing
    std::string page;
};

void PrintTo(const NewsCase& value, std::ostream* out)
{
    *out << value.name;
}

class NewsPage : public FeaturesTest, public ::testing::WithParamInterface<NewsCase> { };

TEST_P(NewsPage, IsWrittenAtStartUpWithCrLf)
{
    const NewsCase& news = GetParam();
    ServeAll();
    if (news.setting)
        app_.Write("Harbinet.ini", "[Settings]\r\nNews=" + *news.setting + "\r\n");
    launcher::TNews window(mainWindow_.get(), app_.path(), "1.1.7.0");
    EXPECT_EQ(app_.Read("tmp.htm"), news.page);
    EXPECT_EQ(fs::current_path(), app_.path());
    EXPECT_FALSE(window.isVisible()) << "created hidden";
    EXPECT_TRUE(boxes_.empty());
    const auto requests = server_.Requests();
    ASSERT_EQ(requests.size(), 3u);
    EXPECT_EQ(requests[0].target, kVersionPath);
    EXPECT_EQ(requests[1].target, kAdPath);
}

const std::string kAdLine = "<a href=\"http://127.0.0.1:9/ad\">Ad</a>\r\n<b>two lines</b>\r\n<p><br></p>\r\n";

INSTANTIATE_TEST_SUITE_P(Launcher, NewsPage,
    ::testing::Values(
        NewsCase { "German", "de", kAdLine + "Deine Version: 1.1.7.0 | Server: 1.1.8.0\r\n<p>Neuigkeiten</p>\r\n" },
        NewsCase {
            "Missing", std::nullopt, kAdLine + "Deine Version: 1.1.7.0 | Server: 1.1.8.0\r\n<p>Neuigkeiten</p>\r\n" },
        NewsCase {
            "English", "en", kAdLine + "Your Version: 1.1.7.0 | Server: 1.1.8.0\r\n<p>News of the week</p>\r\n" },
        NewsCase { "Off", "off", kAdLine + "<p>News of the week</p>\r\n" },
        NewsCase { "CutToFourCharacters", "deutsch", kAdLine + "<p>News of the week</p>\r\n" }),
    [](const auto& testInfo) { return testInfo.param.name; });

struct FailureCase {
    const char* name;
    const char* failing;
    std::string page;
    std::size_t requests;
};

void PrintTo(const FailureCase& value, std::ostream* out)
{
    *out << value.name;
}

class NewsFailure : public FeaturesTest, public ::testing::WithParamInterface<FailureCase> { };

// The first failing request ends the fetching; what came before stays.
TEST_P(NewsFailure, EndsTheFetchingQuietly)
{
    const FailureCase& failure = GetParam();
    ServeAll();
    server_.Serve(failure.failing, 500, "broken");
    launcher::TNews window(mainWindow_.get(), app_.path(), "1.1.7.0");
    EXPECT_EQ(app_.Read("tmp.htm"), failure.page);
    EXPECT_EQ(server_.Requests().size(), failure.requests);
    EXPECT_TRUE(boxes_.empty());
}

INSTANTIATE_TEST_SUITE_P(Launcher, NewsFailure,
    ::testing::Values(
        FailureCase { "Version", kVersionPath, "\r\n<p><br></p>\r\nDeine Version: 1.1.7.0 | Server: \r\n\r\n", 1 },
        FailureCase {
            "Advertisement", kAdPath, "\r\n<p><br></p>\r\nDeine Version: 1.1.7.0 | Server: 1.1.8.0\r\n\r\n", 2 },
        FailureCase { "News", kGermanPath, kAdLine + "Deine Version: 1.1.7.0 | Server: 1.1.8.0\r\n\r\n", 3 }),
    [](const auto& testInfo) { return testInfo.param.name; });

TEST_F(FeaturesTest, SilentWebHostHoldsTheStartUpNoLongerThanTheBudget)
{
    server_.SetSilent(true);
    const auto start = std::chrono::steady_clock::now();
    launcher::TNews window(mainWindow_.get(), app_.path(), "1.1.7.0");
    const auto waited = std::chrono::steady_clock::now() - start;
    // Without the budget the HTTP client's own total timeout would hold it;
    // anything shorter is the budget at work, with room for a busy machine
    // (a sanitizer build under load once took over 10 s).
    EXPECT_LT(waited, std::chrono::milliseconds(platform::HttpClient::kDefaultTotalTimeoutMs));
    EXPECT_EQ(app_.Read("tmp.htm"), "\r\n<p><br></p>\r\nDeine Version: 1.1.7.0 | Server: \r\n\r\n");
}

TEST_F(FeaturesTest, NewsWindowShowsThePageAndNothingFromTheNetwork)
{
    ServeAll();
    // A picture on the web host and German news in the Windows code page.
    server_.Serve(
        kAdPath, 200, "<img src=\"" + server_.Url("/banner.png") + "\"><a href=\"http://127.0.0.1:9/\">Ad</a>");
    server_.Serve(kGermanPath, 200,
        "<p>Gr\xFC\xDF"
        "e</p>");
    launcher::TNews window(mainWindow_.get(), app_.path(), "1.1.7.0");
    window.show();
    QApplication::processEvents();
    window.Browser->document()->size(); // lays the page out, pictures and all
    EXPECT_EQ(window.windowTitle(), "News");
    EXPECT_EQ(window.pos(), QPoint(525, 220));
    EXPECT_EQ(
        window.Browser->source(), QUrl::fromLocalFile(QString::fromStdString((app_.path() / "tmp.htm").string())));
    EXPECT_TRUE(window.Browser->toPlainText().contains(QString::fromUtf8("Gr\u00FC\u00DFe")));
    EXPECT_TRUE(window.Browser->toPlainText().contains("Deine Version: 1.1.7.0 | Server: 1.1.8.0"));
    // Following the advertisement's link would load a page from the network.
    EXPECT_FALSE(window.Browser->openLinks());
    EXPECT_FALSE(window.Browser->openExternalLinks());
    EXPECT_EQ(server_.Requests().size(), 3u) << "only the three fetches, nothing loaded by the page";
}

// The page's own text in the Windows code page, and a head the fetched
// fragments may bring: every word of the page is shown, nothing is fetched.
TEST_F(FeaturesTest, NewsShowsWindowsTextAndWhateverItsHeadHolds)
{
    ServeAll();
    server_.Serve(kAdPath, 200,
        "<link rel=\"stylesheet\" href=\"" + server_.Url("/style.css")
            + "\"><meta http-equiv=\"Content-Type\" content=\"text/html; charset=windows-1252\">"
              "<style>p { color: navy }</style>"
              "<script type=\"text/javascript\">if (a < b) document.write('<p>');</script>"
              "<LINK REL=icon HREF='/favicon.ico'>Ad text");
    server_.Serve(kGermanPath, 200, "<p>\x84Tor\x93 \x80 5 \x96 Ende</p>");
    launcher::TNews window(mainWindow_.get(), app_.path(), "1.1.7.0");
    window.show();
    QApplication::processEvents();
    const QString text = window.Browser->toPlainText();
    EXPECT_TRUE(text.contains("Ad text")) << text.toStdString();
    EXPECT_TRUE(text.contains(QString::fromUtf8("\u201ETor\u201C \u20AC 5 \u2013 Ende"))) << text.toStdString();
    EXPECT_FALSE(text.contains("document.write"));
    EXPECT_EQ(server_.Requests().size(), 3u) << "no style sheet or icon fetched";
    EXPECT_EQ(app_.Read("tmp.htm").substr(0, 5), "<link") << "the page file as fetched";
}

// What the text browser shows of a page: every word that a web browser shows,
// none of a script, a link or a comment, also where a scan for "<" would
// read markup inside a comment or an attribute, or read a tag that a web
// browser reads as text.
class NewsPageTest : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        testsupport::StartTestApplication("Harbinet07", testsupport::TestDisplay::Offscreen);
    }
    static std::string Shown(const std::string& page)
    {
        QTextDocument document;
        document.setHtml(QString::fromStdString(launcher::PageForTextBrowser(page)));
        return document.toPlainText().toStdString();
    }
};

TEST_F(NewsPageTest, ShowsWhatAWebBrowserShowsWithoutLinksAndScripts)
{
    struct Case {
        const char* page;
        std::vector<const char*> shown;
        std::vector<const char*> hidden;
    };
    const Case cases[] = {
        { "<link rel=x href=\"a>b\">text", { "text" }, { "b\"" } },
        { "a<Link/>b<link>c", { "abc" }, {} },
        { "<script>x = '</p>';</script>after", { "after" }, { "x =" } },
        { "<SCRIPT src=s.js></SCRIPT >after", { "after" }, {} },
        { "<script>never closed", {}, { "never" } },
        { "<linked>kept</linked> <links> a < b <p>", { "kept", "a < b" }, { "linked" } },
        { "<meta charset=utf-8><style>p{}</style>text", { "text" }, { "p{}" } },
        { "<script>if (a < b) document.write('<p>');</script>after", { "after" }, { "document" } },
        { "A<!-- <script> -->B visible", { "A", "B visible" }, { "-->" } },
        { "A<a title=\"<script>\">link</a>B visible", { "A", "link", "B visible" }, { "title" } },
        { "A<a title='x>y'>link</a> &amp; &lt;b&gt;", { "link", "& <b>" }, { "y'" } },
        { "A< link rel=x>B visible", { "A< link rel=x>B visible" }, {} },
        { "A<link\vrel=x>B visible", { "A", "B visible" }, { "rel" } },
        { "A<script\v>x</script>B visible", { "A", "B visible" }, {} },
        { "<p>\xe2\x80\x9eTor\xe2\x80\x9c &euro;</p>", { "\xe2\x80\x9eTor\xe2\x80\x9c \xe2\x82\xac" }, {} },
    };
    for (const Case& run : cases) {
        SCOPED_TRACE(run.page);
        const std::string shown = Shown(run.page);
        for (const char* text : run.shown)
            EXPECT_NE(shown.find(text), std::string::npos) << "\"" << text << "\" in \"" << shown << "\"";
        for (const char* text : run.hidden)
            EXPECT_EQ(shown.find(text), std::string::npos) << "\"" << text << "\" in \"" << shown << "\"";
    }
}

std::string Repeated(std::size_t times, const std::function<std::string(std::size_t)>& piece)
{
    std::string text;
    for (std::size_t i = 0; i < times; ++i)
        text += piece(i);
    return text;
}

// Real pages, sloppy ones too, are read as markup; markup that would cost
// the parser or the text browser far more than its size is shown as text,
// and a page too long is cut with a line saying so.
TEST_F(NewsPageTest, ReadsRealPagesAsMarkupAndHostileOnesAsText)
{
    struct Case {
        const char* name;
        std::string page;
        bool asText;
        bool cut;
        const char* shown;
    };
    const auto times = [](std::size_t count, const std::string& piece) {
        return Repeated(count, [&piece](std::size_t) { return piece; });
    };
    const Case cases[] = {
        { "tables 20 deep, cells and rows left open", times(20, "<table><tr><td>a<td>b<tr><td>") + "end", false, false,
            "end" },
        { "lists 30 deep, items left open", times(30, "<ul><li>item<li>") + "end", false, false, "end" },
        { "300 paragraphs, each with the same font left open",
            Repeated(300, [](std::size_t i) { return "<p><font face=Arial>Line " + std::to_string(i); }) + "end", false,
            false, "end" },
        { "a page of text longer than is shown", "<p>First words. " + times(120'000, "news text "), false, true,
            "First words. news text news text" },
        { "elements 200 deep", times(200, "<span>") + "end", true, false, "<span><span>" },
        { "formatting elements 200 deep in a paragraph, then blocks",
            "<p>" + Repeated(200, [](std::size_t i) { return "<b id=" + std::to_string(i) + ">"; })
                + times(100, "<div>x</div>"),
            true, false, "<b id=0><b id=1>" },
        { "200 formatting elements closed by their blocks, reopened in each",
            Repeated(200, [](std::size_t i) { return "<div><i class=c" + std::to_string(i) + "></div>"; }) + "end",
            true, false, "<div><i class=c0>" },
        { "a tag of 200 attributes", "<p" + Repeated(200, [](std::size_t i) { return " a" + std::to_string(i); }) + ">",
            true, false, "<p a0 a1" },
        { "6,000 elements in 48 KB", times(6'000, "<i>x</i>"), true, false, "<i>x</i><i>x</i>" },
        { "a deep page longer than is shown", times(200'000, "<span>"), true, true, "<span><span>" },
    };
    for (const Case& run : cases) {
        SCOPED_TRACE(run.name);
        const std::string shown = Shown(run.page);
        EXPECT_EQ(shown.starts_with("This page is shown as text"), run.asText) << shown.substr(0, 200);
        EXPECT_EQ(shown.find("The rest of this page is not shown") != std::string::npos, run.cut);
        EXPECT_NE(shown.find(run.shown), std::string::npos) << shown.substr(0, 200);
    }
}

// A page shown as text keeps its lines inside one block of text, as the
// text browser holds a plain page's text: a block for each line would cost
// it many times what a page of that size costs. An empty line at most stands
// between two of text, a line shorter than a plain paragraph's runs on into
// the next, and one longer than a window's width is broken where it has a
// blank, else at that width.
TEST_F(NewsPageTest, APageShownAsTextIsOneBlockThatKeepsItsLines)
{
    // Elements nested one deeper than the news window reads: 32 of them to a
    // line of text.
    const std::string tooDeep = Repeated(129, [](std::size_t) { return std::string("<div>"); });
    const std::string tooDeepShown = Repeated(4, [](std::size_t) {
        return Repeated(32, [](std::size_t) { return std::string("<div>"); }) + "\n";
    }) + "<div>";
    const std::string a(40, 'a');
    const std::string b(40, 'b');
    const std::string c(40, 'c');
    const std::string words = Repeated(30, [](std::size_t i) { return "word" + std::to_string(i % 10) + " "; });
    struct Case {
        const char* name;
        std::string text;
        std::string shown; // up to the elements nested too deep
    };
    const Case cases[] = {
        { "lines of either line end", a + "\r\n" + b + "\n" + c + "\n", a + "\n" + b + "\n" + c + "\n" },
        { "empty lines", "\n\n\n" + a + "\n\n \t\r\n\n" + b + "\n\n", a + "\n\n" + b + "\n\n" },
        { "short lines", "x\n  y\t\n\nz\n" + a + "\n", "x y z " + a + "\n" },
        { "line ends alone", "\n\r\n\n", "" },
        { "a word longer than a line", std::string(400, 'x') + "\n",
            std::string(160, 'x') + "\n" + std::string(160, 'x') + "\n" + std::string(80, 'x') + "\n" },
        { "a line of words longer than a line", words + "\n",
            words.substr(0, 155) + "\n" + words.substr(156, 23) + " " },
        { "separators of Unicode", "x\xE2\x80\xA8y\xE2\x80\xA9z\n", "x y z " },
    };
    for (const Case& run : cases) {
        SCOPED_TRACE(run.name);
        QTextDocument document;
        document.setHtml(QString::fromStdString(launcher::PageForTextBrowser(run.text + tooDeep)));
        EXPECT_EQ(document.blockCount(), 2) << "the line saying why, then the text";
        EXPECT_EQ(document.toPlainText().toStdString(),
            "This page is shown as text: it holds more markup than the news window reads.\n" + run.shown
                + tooDeepShown);
    }

    // 64 KB of short lines: a line for every 40 bytes at most, as in a page
    // of plain paragraphs.
    QTextDocument document;
    document.setHtml(QString::fromStdString(
        launcher::PageForTextBrowser(tooDeep + Repeated(16'000, [](std::size_t) { return std::string("xyz\n"); }))));
    EXPECT_EQ(document.blockCount(), 2);
    EXPECT_LE(document.toPlainText().count('\n'), 65'536 / 40);
}

// Separators of Unicode in a page's text are blanks, as a web browser shows
// them: the text browser would begin a block at each.
TEST_F(NewsPageTest, UnicodeSeparatorsInThePageAreBlanks)
{
    QTextDocument document;
    document.setHtml(QString::fromStdString(launcher::PageForTextBrowser("<p>a\xE2\x80\xA9"
                                                                         "b&#x2029;c\xE2\x80\xA8"
                                                                         "d</p>"
        + Repeated(2'000, [](std::size_t) { return std::string("\xE2\x80\xA9"); }))));
    EXPECT_EQ(document.blockCount(), 1);
    EXPECT_EQ(document.toPlainText().left(7).toStdString(), "a b c d");
}

// Pictures the page names, a local device, a file beside the page (a red
// picture there) and a picture elsewhere on the machine: none is read. Run
// only by the test below, under a memory cap, in a process of its own.
TEST_F(FeaturesTest, DISABLED_NewsReadsNoPictureThePageNames)
{
    ServeAll();
    QImage red(40, 40, QImage::Format_RGB32);
    red.fill(Qt::red);
    ASSERT_TRUE(red.save(QString::fromStdString((app_.path() / "pic.png").string())));
    ASSERT_TRUE(red.save(QString::fromStdString((app_.path() / "elsewhere.png").string())));
    server_.Serve(kAdPath, 200,
        "<img src=\"file:///dev/zero\"><img src=\"pic.png\"><img src=\"" + (app_.path() / "elsewhere.png").string()
            + "\"><img src=\"/dev/zero\">Ad");
    launcher::TNews window(mainWindow_.get(), app_.path(), "1.1.7.0");
    window.show();
    QApplication::processEvents();
    window.Browser->document()->size(); // lays the page out, pictures and all
    const QImage shown = window.Browser->viewport()->grab().toImage();
    int redPixels = 0;
    for (int y = 0; y < shown.height(); ++y)
        for (int x = 0; x < shown.width(); ++x)
            redPixels += shown.pixelColor(x, y) == QColor(Qt::red) ? 1 : 0;
    EXPECT_EQ(redPixels, 0) << "a picture from the machine is shown";
    EXPECT_TRUE(window.Browser->toPlainText().contains("Ad"));
    EXPECT_EQ(server_.Requests().size(), 3u);
}

// Runs one disabled test of this program in a child process under a memory
// cap, and within a deadline far beyond what the test takes, so that a
// blow-up of memory or time fails soon instead of holding the machine.
testsupport::ChildResult RunCappedChildTest(const std::string& test)
{
    const std::string self = fs::read_symlink("/proc/self/exe").string();
    std::vector<std::string> command
        = { "timeout", "--signal=KILL", "180", self, "--gtest_filter=" + test, "--gtest_also_run_disabled_tests" };
#if defined(__SANITIZE_ADDRESS__)
    // The address sanitizer reserves far more address space than any cap; its
    // own limits stand in: no single block, and no more memory in all, than
    // a reading of /dev/zero would soon ask for.
    const char* options = std::getenv("ASAN_OPTIONS");
    testsupport::ScopedEnv capped("ASAN_OPTIONS",
        std::string(options ? options : "")
            + ":allocator_may_return_null=1:max_allocation_size_mb=512:hard_rss_limit_mb=2048");
#else
    // 1 GiB of address space: the window needs a fraction, /dev/zero read
    // to its end needs all there is.
    command.insert(command.begin() + 3, { "prlimit", "--as=1073741824", "--" });
#endif
    return testsupport::RunChild(command);
}

TEST(NewsMemory, PicturesNamingLocalFilesAreNotRead)
{
    const auto child = RunCappedChildTest("FeaturesTest.DISABLED_NewsReadsNoPictureThePageNames");
    EXPECT_EQ(child.exitCode, 0) << child.output;
    EXPECT_NE(child.output.find("[  PASSED  ] 1 test"), std::string::npos) << child.output;
}

// Hostile news pages, small beside what they would cost the parser or the
// text browser: the news window shows each as text, within the memory cap
// and soon.
struct HostileCase {
    const char* name;
    std::string (*news)();
    bool cut; // longer than what is shown of a page as text
};

void PrintTo(const HostileCase& value, std::ostream* out)
{
    *out << value.name;
}

const HostileCase kHostileNews[] = {
    // 22 KB: every block closes the paragraph and the thousand formatting
    // elements left open in it, and reopens them all.
    { "FormattingOpenInEveryBlock",
        [] {
            return "<p>" + Repeated(1000, [](std::size_t i) { return "<b id=" + std::to_string(i) + ">"; })
                + Repeated(1000, [](std::size_t) { return std::string("<div>x</div>"); });
        },
        false },
    // A hundred formatting elements closed by their blocks, each reopened
    // in every one of 25,000 blocks of plain length.
    { "FormattingLeftInEveryBlock",
        [] {
            return Repeated(100, [](std::size_t i) { return "<div><b id=" + std::to_string(i) + "></div>"; })
                + Repeated(25'000, [](std::size_t) { return "<p>" + std::string(33, 'x') + "</p>"; });
        },
        true },
    // Blocks behind foreign markup, where the parser is back in HTML: the
    // parser's own memory budget stops it.
    { "FormattingReopenedBehindForeignMarkup",
        [] {
            return "<p>" + Repeated(100, [](std::size_t i) { return "<b id=" + std::to_string(i) + ">"; }) + "<svg>"
                + Repeated(40'000, [](std::size_t) { return std::string("<div>x</div>"); });
        },
        true },
    { "DeepNesting", [] { return Repeated(350'000, [](std::size_t) { return std::string("<span>"); }); }, true },
    { "DeepNestingThenStrayEndTags",
        [] {
            return Repeated(40'000, [](std::size_t) { return std::string("<span>"); })
                + Repeated(190'000, [](std::size_t) { return std::string("</x>"); });
        },
        true },
    { "AttributesOfOneTag",
        [] { return "<p" + Repeated(250'000, [](std::size_t i) { return " a" + std::to_string(i); }) + ">x</p>"; },
        true },
};

class HostileNewsInChild : public FeaturesTest, public ::testing::WithParamInterface<HostileCase> { };

// Run only by the test below, under its cap, in a process of its own.
TEST_P(HostileNewsInChild, DISABLED_IsShownAsText)
{
    ServeAll();
    server_.Serve(kGermanPath, 200, GetParam().news());
    launcher::TNews window(mainWindow_.get(), app_.path(), "1.1.7.0");
    window.show();
    QApplication::processEvents();
    window.Browser->document()->size(); // lays the page out
    const QString text = window.Browser->toPlainText();
    EXPECT_TRUE(text.startsWith("This page is shown as text")) << text.left(200).toStdString();
    EXPECT_TRUE(text.contains("Deine Version: 1.1.7.0 | Server: 1.1.8.0"));
    EXPECT_EQ(text.contains("The rest of this page is not shown"), GetParam().cut);
}

INSTANTIATE_TEST_SUITE_P(Launcher, HostileNewsInChild, ::testing::ValuesIn(kHostileNews),
    [](const auto& testInfo) { return testInfo.param.name; });

class HostileNews : public ::testing::TestWithParam<HostileCase> { };

TEST_P(HostileNews, IsShownAsTextWithinTheMemoryCap)
{
    const auto child
        = RunCappedChildTest(std::string("Launcher/HostileNewsInChild.DISABLED_IsShownAsText/") + GetParam().name);
    EXPECT_EQ(child.exitCode, 0) << child.output;
    EXPECT_NE(child.output.find("[  PASSED  ] 1 test"), std::string::npos) << child.output;
}

INSTANTIATE_TEST_SUITE_P(
    Launcher, HostileNews, ::testing::ValuesIn(kHostileNews), [](const auto& testInfo) { return testInfo.param.name; });

TEST_F(FeaturesTest, UnwritablePageFileStillShowsThePage)
{
    ServeAll();
    fs::create_directory(app_.path() / "tmp.htm"); // in the way, for root too
    launcher::TNews window(mainWindow_.get(), app_.path(), "1.1.7.0");
    EXPECT_TRUE(window.Browser->toPlainText().contains("Neuigkeiten"));
    window.close();
    EXPECT_TRUE(fs::is_directory(app_.path() / "tmp.htm")) << "not the page: left alone";
}

TEST_F(FeaturesTest, ClosingDeletesThePageAndCentresTheMainWindow)
{
    ServeAll();
    launcher::TNews window(mainWindow_.get(), app_.path(), "1.1.7.0");
    window.show();
    window.close();
    EXPECT_FALSE(window.isVisible());
    EXPECT_FALSE(fs::exists(app_.path() / "tmp.htm"));
    EXPECT_EQ(mainWindow_->pos(), DesktopCentredPosition());

    // "deutsch" afterwards: the main window goes back beside the news window,
    // which shows the page it holds.
    launcher::features::NewsInLanguage(mainWindow_.get(), &window, app_.path(), "de");
    EXPECT_EQ(mainWindow_->pos(), QPoint(104, 220));
    EXPECT_TRUE(window.isVisible());
    EXPECT_TRUE(window.Browser->toPlainText().contains("Neuigkeiten"));
    EXPECT_EQ(launcher::ReadNewsLanguage(app_.path()), "de");
}

TEST_F(FeaturesTest, EnglishAfterAGermanStartKeepsThisRunsPage)
{
    ServeAll();
    launcher::TNews window(mainWindow_.get(), app_.path(), "1.1.7.0");
    const std::string page = window.PageText();
    launcher::features::NewsInLanguage(mainWindow_.get(), &window, app_.path(), "en");
    EXPECT_EQ(app_.Read("Harbinet.ini"), "[Settings]\r\nNews=en\r\n");
    EXPECT_EQ(window.PageText(), page);
    EXPECT_TRUE(window.Browser->toPlainText().contains("Neuigkeiten"));
}

// Also when the window was never shown: its page goes all the same.
TEST_F(FeaturesTest, NewsOffClosesTheWindowAndWritesOff)
{
    ServeAll();
    launcher::TNews window(mainWindow_.get(), app_.path(), "1.1.7.0");
    mainWindow_->move(104, 220);
    launcher::features::NewsOff(mainWindow_.get(), &window, app_.path());
    EXPECT_FALSE(window.isVisible());
    EXPECT_FALSE(fs::exists(app_.path() / "tmp.htm"));
    EXPECT_EQ(mainWindow_->pos(), DesktopCentredPosition());
    EXPECT_EQ(launcher::ReadNewsLanguage(app_.path()), "off");
}

// --- About box ----------------------------------------------------------------

TEST_F(FeaturesTest, AboutBoxTwiceShowsTheVersionEachTime)
{
    std::vector<std::string> versions;
    for (const char* version : { "1.1.7.0", "1.1.8.0" }) {
        QTimer::singleShot(0, [&] {
            ASSERT_NE(launcher::Form4, nullptr);
            EXPECT_TRUE(launcher::Form4->isModal());
            EXPECT_EQ(launcher::Form4->parentWidget(), mainWindow_.get());
            versions.push_back(launcher::Form4->Version->text().toStdString());
            launcher::Form4->Button1->click();
        });
        launcher::features::ShowAboutBox(mainWindow_.get(), version);
        EXPECT_EQ(launcher::Form4, nullptr);
    }
    EXPECT_EQ(versions, (std::vector<std::string> { "Version 1.1.7.0", "Version 1.1.8.0" }));
}

TEST_F(FeaturesTest, AboutBoxCreditLinesOpenTheirSites)
{
    launcher::TForm4 box(mainWindow_.get(), "1.1.7.0");
    EXPECT_EQ(box.windowTitle(), "About");
    EXPECT_EQ(box.Label4->text(), "Thanks for  permission to add the following programs:");
    for (QLabel* label : { box.Label6, box.Label10 }) {
        QMouseEvent press(
            QEvent::MouseButtonPress, QPointF(2, 2), QPointF(2, 2), Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
        QMouseEvent release(
            QEvent::MouseButtonRelease, QPointF(2, 2), QPointF(2, 2), Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
        QApplication::sendEvent(label, &press);
        QApplication::sendEvent(label, &release);
    }
    EXPECT_EQ(
        opened_, (std::vector<std::string> { "http://127.0.0.1:9/tool-maker/", "http://" + server_.HostPort() + "/" }));
}

} // namespace
