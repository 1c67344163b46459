// The form library's caption fitting and message boxes on the test's X
// server, in the fonts this machine really has; the boxes under openbox, whose
// frame shows their caption.
#include "platform/forms/caption_fit.h"
#include "platform/forms/message_box.h"
#include "tests/support/qt/clipped_texts.h"
#include "tests/support/qt/test_application.h"
#include "tests/support/qt/wait_until.h"
#include "tests/support/x/window_manager.h"

#include <QApplication>
#include <QFontMetrics>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QScreen>
#include <QStatusBar>
#include <QTimer>
#include <QWidget>

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <vector>

// Last: its macros would clash with the headers above, and its None with
// the box icon's.
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#undef None

namespace {

constexpr Window kNoWindow = 0;

using platform::forms::FitCaption;
using platform::forms::FitTexts;

class CaptionFit : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        testsupport::StartTestApplication("platform_forms_tests", testsupport::TestDisplay::X);
    }

    // A fixed-size form with one label of the given width.
    QLabel* AddLabel(const QString& text, int width)
    {
        auto* label = new QLabel(text, &form_);
        label->setGeometry(8, 8, width, 17);
        return label;
    }

    QWidget form_;
};

TEST_F(CaptionFit, ALabelShrinksOnlyAsFarAsItsTextNeeds)
{
    struct Case {
        const char* text;
        int width;
        bool smaller;
    };
    const Case cases[] = {
        { "Version: 1.8", 150, false },
        { "Version: 1.8 - International", 150, true },
        { "New Pingrove Version available: Version: 1.9", 250, true },
        { "Two lines\nof which the second is the longer one", 150, true },
    };
    form_.resize(400, 100);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        QLabel* label = AddLabel(c.text, c.width);
        const QFont design = label->font();
        FitCaption(label);
        EXPECT_EQ(label->font().pointSizeF() < design.pointSizeF(), c.smaller);
        EXPECT_EQ(testsupport::ClippedTexts(&form_), std::vector<std::string> {});
        // One step larger would not have fitted.
        if (c.smaller) {
            QFont larger = label->font();
            larger.setPointSizeF(larger.pointSizeF() + 0.5);
            label->setFont(larger);
            EXPECT_NE(testsupport::ClippedTexts(&form_), std::vector<std::string> {});
        }
        delete label;
    }
}

TEST_F(CaptionFit, ALabelGetsItsFontBackForAShorterText)
{
    form_.resize(400, 100);
    QLabel* label = AddLabel("New Pingrove Version available: Version n/a", 200);
    const QFont design = label->font();
    FitCaption(label);
    EXPECT_LT(label->font().pointSizeF(), design.pointSizeF());
    label->setText("Version: 1.9");
    FitCaption(label);
    EXPECT_EQ(label->font(), design);

    // A font the form sets afterwards is the one fitting starts from.
    QFont bold = design;
    bold.setBold(true);
    label->setFont(bold);
    FitCaption(label);
    EXPECT_EQ(label->font(), bold);
}

TEST_F(CaptionFit, AFontStopsAtAReadableSize)
{
    form_.resize(400, 100);
    QLabel* label = AddLabel("A text far too long for the few pixels of room that its label has", 20);
    FitCaption(label);
    EXPECT_EQ(label->font().pointSizeF(), 5.0);
}

// What the form's parent does not show counts as cut off, as with a label
// sized to its text that runs past the edge of its panel.
TEST_F(CaptionFit, ALabelFitsThePartItsParentShows)
{
    form_.resize(250, 100);
    QLabel* label = AddLabel("Thanks to our hosting community for the web space", 10);
    label->adjustSize();
    ASSERT_GT(label->geometry().right(), form_.width());
    FitTexts(&form_);
    EXPECT_EQ(testsupport::ClippedTexts(&form_), std::vector<std::string> {});
}

// Panels of a status bar get their widths from its layout only when shown;
// fitting before that uses the widths they will get.
TEST_F(CaptionFit, StatusBarPanelsFitBeforeTheFormIsShown)
{
    form_.setFixedSize(699, 100);
    auto* bar = new QStatusBar(&form_);
    bar->setGeometry(0, 80, 699, 20);
    auto* fixed = new QLabel("Version: 1.8 - International", bar);
    fixed->setFixedWidth(150);
    bar->addWidget(fixed);
    auto* stretched = new QLabel("E-Mail: pingrove@varlo-league.example", bar);
    stretched->setMinimumWidth(50);
    bar->addWidget(stretched, 1);
    const QFont design = stretched->font();
    FitTexts(&form_);
    form_.show();
    ASSERT_TRUE(testsupport::WaitUntil([&] { return stretched->width() > 50; }, 5000));
    EXPECT_EQ(stretched->font(), design) << "the stretched panel has room enough";
    EXPECT_EQ(testsupport::ClippedTexts(&form_), std::vector<std::string> {});
}

// The text of the title bar that the window manager drew around a box: the
// window that holds it is found in the frame's tree of windows, and the text
// is where its columns differ from the plain background at its left end.
class TitleText {
public:
    explicit TitleText(const QWidget& box)
        : display_(XOpenDisplay(nullptr), XCloseDisplay)
    {
        if (!display_)
            return;
        const Window client = box.winId();
        Window frame = client;
        Window parent = kNoWindow;
        while ((parent = Parent(frame)) != kNoWindow && parent != DefaultRootWindow(display_.get()))
            frame = parent;
        if (frame == client)
            return;
        XWindowAttributes inner {};
        XGetWindowAttributes(display_.get(), client, &inner);
        // The title bar lies above the client and is as wide; the text is its
        // widest child lower than the bar.
        Window label = kNoWindow;
        int labelWidth = 0;
        for (Window title : Children(frame)) {
            XWindowAttributes bar {};
            XGetWindowAttributes(display_.get(), title, &bar);
            if (bar.map_state != IsViewable || bar.width < inner.width - 2 || bar.height < 8 || bar.y >= 20)
                continue;
            for (Window child : Children(title)) {
                XWindowAttributes text {};
                XGetWindowAttributes(display_.get(), child, &text);
                if (text.map_state == IsViewable && text.height < bar.height && text.width > labelWidth) {
                    label = child;
                    labelWidth = text.width;
                }
            }
        }
        if (label != kNoWindow)
            span_ = TextSpan(label);
    }
    // Columns from the first to the last one with text; 0 when none is seen.
    int span() const { return span_; }

private:
    int TextSpan(Window label)
    {
        XWindowAttributes attributes {};
        XGetWindowAttributes(display_.get(), label, &attributes);
        XImage* image = XGetImage(display_.get(), label, 0, 0, attributes.width, attributes.height, AllPlanes, ZPixmap);
        if (image == nullptr)
            return 0;
        int first = -1;
        int last = -1;
        for (int x = 1; x < attributes.width; ++x) {
            for (int y = 0; y < attributes.height; ++y) {
                if (XGetPixel(image, x, y) != XGetPixel(image, 0, y)) {
                    if (first < 0)
                        first = x;
                    last = x;
                    break;
                }
            }
        }
        XDestroyImage(image);
        return first < 0 ? 0 : last - first + 1;
    }
    std::vector<Window> Children(Window window)
    {
        Window root = kNoWindow;
        Window parent = kNoWindow;
        Window* children = nullptr;
        unsigned count = 0;
        std::vector<Window> found;
        if (XQueryTree(display_.get(), window, &root, &parent, &children, &count) != 0 && children != nullptr) {
            found.assign(children, children + count);
            XFree(children);
        }
        return found;
    }
    Window Parent(Window window)
    {
        Window root = kNoWindow;
        Window parent = kNoWindow;
        Window* children = nullptr;
        unsigned count = 0;
        if (XQueryTree(display_.get(), window, &root, &parent, &children, &count) == 0)
            return kNoWindow;
        if (children != nullptr)
            XFree(children);
        return parent;
    }

    std::unique_ptr<Display, int (*)(Display*)> display_;
    int span_ = 0;
};

// The frame may change between two requests of the test (a window gone, one
// not yet drawn): such a request's error is no reason to end the test.
int IgnoreXError(Display*, XErrorEvent*)
{
    return 0;
}

class MessageBoxUnderWindowManager : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        XSetErrorHandler(IgnoreXError);
        manager_ = std::make_unique<testsupport::WindowManager>();
        testsupport::StartTestApplication("platform_forms_tests", testsupport::TestDisplay::X);
    }
    static void TearDownTestSuite() { manager_.reset(); }

    // Shows a real box and hands it to `look` every 50 ms while it is shown,
    // until `look` says it has seen enough; the box is then closed.
    static void ShowAndLook(const platform::forms::BoxRequest& request, const std::function<bool(QMessageBox&)>& look)
    {
        QTimer poll;
        poll.setInterval(50);
        QObject::connect(&poll, &QTimer::timeout, [&] {
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            if (box != nullptr && box->isVisible() && look(*box))
                box->done(QMessageBox::Ok);
        });
        poll.start();
        platform::forms::ShowBox(nullptr, request);
    }

    // How wide the caption's text is drawn in the frame of a real box, read
    // once the window manager has framed it. -1 when the drawing never
    // settles.
    static int ShownCaptionWidth(const std::string& caption, const std::string& text)
    {
        int width = 0;
        int lastWidth = -1;
        int steady = 0;
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
        ShowAndLook(
            { caption, text, platform::forms::BoxIcon::None, platform::forms::BoxButtons::Ok }, [&](QMessageBox& box) {
                if (std::chrono::steady_clock::now() > deadline) {
                    width = -1;
                    return true;
                }
                width = TitleText(box).span();
                // The frame is drawn once the window manager is done with it.
                steady = (width > 0 && width == lastWidth) ? steady + 1 : 0;
                lastWidth = width;
                return steady >= 4;
            });
        return width;
    }

    // How a shown box lays out its text: the rows its label draws at the
    // label's width, the rows the text has, and the box's frame width.
    struct TextRows {
        int drawn = 0;
        int lines = 0;
        int boxWidth = 0;
    };
    static TextRows ShownTextRows(const std::string& text)
    {
        TextRows rows;
        ShowAndLook({ "Harbinet07", text, platform::forms::BoxIcon::Warning, platform::forms::BoxButtons::Ok },
            [&](QMessageBox& box) {
                const auto* label = box.findChild<QLabel*>("qt_msgbox_label");
                const QFontMetrics metrics(label->font());
                // A plain-text label draws its text as this wraps it.
                const QRect drawn = metrics.boundingRect(
                    QRect(0, 0, label->contentsRect().width(), 100000), Qt::TextWordWrap, label->text());
                rows.drawn = drawn.height() / metrics.lineSpacing();
                rows.lines = static_cast<int>(label->text().count('\n')) + 1;
                rows.boxWidth = box.frameGeometry().width();
                return true;
            });
        return rows;
    }

    static std::unique_ptr<testsupport::WindowManager> manager_;
};

std::unique_ptr<testsupport::WindowManager> MessageBoxUnderWindowManager::manager_;

// Openbox shortens a caption that does not fit ("Har…et07"): the caption of a
// short message is drawn as wide as in a box whose text makes it wide.
TEST_F(MessageBoxUnderWindowManager, TheFrameShowsTheWholeCaption)
{
    const std::string wide(120, 'W');
    for (const char* caption :
        { "Harbinet07", "Pingrove - Version: 1.8 - International", "Pingrove - Update available" }) {
        SCOPED_TRACE(caption);
        const int whole = ShownCaptionWidth(caption, wide);
        ASSERT_GT(whole, 0) << "no frame found";
        EXPECT_EQ(ShownCaptionWidth(caption, "No Updates available"), whole);
        EXPECT_EQ(ShownCaptionWidth(caption, "OK"), whole);
    }
}

} // namespace

namespace {

// Lines broken by hand are not broken once more in the middle: the box is as
// wide as its widest line; a line wider than most of the screen still wraps.
TEST_F(MessageBoxUnderWindowManager, LinesBrokenByHandKeepTheirRows)
{
    // Lines of the monitor's consent notice, each wider than Qt's own
    // limit; one of them a fraction of a pixel wider than its rounded width.
    const std::string lines = "*** THIS MESSAGE WILL ONLY BE SHOWN ONCE - READ IT CAREFULLY ***\n"
                              "This programme is provided \"AS IS\", with absolutely no warranty of any kind.\n"
                              "Should the programme prove defective, you bear the cost of all necessary servicing,\n"
                              "damages arising from the use of the programme or from being unable to use it.\n"
                              "You may make copies of the programme and pass them on, provided that all notices";
    const TextRows shown = ShownTextRows(lines);
    EXPECT_EQ(shown.lines, 5);
    EXPECT_EQ(shown.drawn, shown.lines);

    std::string endlessLine;
    for (int word = 0; word < 300; ++word)
        endlessLine += "Wide words ";
    const TextRows endless = ShownTextRows(endlessLine);
    EXPECT_GT(endless.drawn, 1);
    EXPECT_LE(endless.boxWidth, QApplication::primaryScreen()->availableGeometry().width());
}

} // namespace
