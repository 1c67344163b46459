// The "IP" button: the address on the clipboard, read by another X client,
// and in a message box; the fixed message when the page cannot be had.
#include "panel_fixture.h"

#include "platform/forms/message_box.h"
#include "tests/support/files/file_bytes.h"
#include "tests/support/process/child_process.h"

#include <QApplication>
#include <QClipboard>
#include <QGuiApplication>
#include <QLabel>
#include <QMessageBox>
#include <QTimer>

#include <chrono>
#include <optional>

namespace botpanel::testing {
namespace {

// What "xclip -o" (another X client) reads from the clipboard; the window
// handles its messages meanwhile, since it is the clipboard's owner.
std::optional<std::string> ClipboardSeenByAnotherClient(const std::filesystem::path& folder)
{
    // The child's standard output goes to a file in the test folder, and that file is read only
    // after the child exits with code zero.
    const std::filesystem::path output = folder / "clipboard.txt";
    testsupport::ChildProcess xclip({ "xclip", "-selection", "clipboard", "-o" }, { .output = output });
    if (!xclip.started())
        return std::nullopt;
    std::optional<int> exitCode;
    // Polls with a zero timeout instead of blocking, so WaitUntil can keep the event loop running
    // and the window can answer the clipboard request meanwhile; it gives up at the 10000 limit.
    if (!WaitUntil([&] { return (exitCode = xclip.WaitForExit(std::chrono::milliseconds(0))).has_value(); }, 10000))
        return std::nullopt;
    // A nonzero exit counts as nothing read, so the comparison with the address fails.
    if (*exitCode != 0)
        return std::nullopt;
    return testsupport::ReadWholeFile(output);
}

using IpButtonTest = PanelTest;

TEST_F(IpButtonTest, AddressGoesToClipboardAndMessageAndFailureKeepsBoth)
{
    // The page fails while the form is built, so ExternalIP starts empty and the click below is
    // the first success.
    web_.Serve(common::kIpPagePath, 404, "gone");
    auto form = MakeForm();
    EXPECT_EQ(form->ExternalIP(), "");

    web_.Serve(common::kIpPagePath, 200, "<IP>198.51.100.4</IP>");
    form->Button4->click();
    EXPECT_EQ(messages_, std::vector<std::string> { "198.51.100.4" });
    EXPECT_EQ(form->ExternalIP(), "198.51.100.4");
    EXPECT_EQ(ClipboardSeenByAnotherClient(folder_), "198.51.100.4");

    // Cleared so that only the failure's message is compared.
    messages_.clear();
    web_.Serve(common::kIpPagePath, 404, "gone");
    form->Button4->click();
    EXPECT_EQ(messages_, std::vector<std::string> { "Not possible, please try again later" });
    // After the 404 the earlier address is kept both in ExternalIP and on the clipboard.
    EXPECT_EQ(form->ExternalIP(), "198.51.100.4");
    EXPECT_EQ(ClipboardSeenByAnotherClient(folder_), "198.51.100.4");
}

TEST_F(IpButtonTest, EmptyAddressIsStillCopiedAndShown)
{
    auto form = MakeForm();
    web_.Serve(common::kIpPagePath, 200, "<IP></IP>");
    form->Button4->click();
    EXPECT_EQ(messages_, std::vector<std::string> { "" });
    EXPECT_EQ(form->ExternalIP(), "");
    // Read inside this process, not through the other client.
    EXPECT_EQ(Text(QGuiApplication::clipboard()->text()), "");
}

TEST_F(IpButtonTest, AddressThatReadsLikeMarkupIsShownAsItStands)
{
    auto form = MakeForm();
    // The tags would vanish if the box rendered rich text, leaving only the dotted part visible.
    const QString address = "<i></i>198.51.100.4";
    web_.Serve(common::kIpPagePath, 200, "<IP>" + Text(address) + "</IP>");

    // The real message box, closed as soon as it shows.
    platform::forms::SetBoxHandler({});
    QString shown;
    int shownWidth = 0;
    QFont shownFont;
    QTimer poll;
    poll.setInterval(20);
    // The timer fires inside the box's modal loop, because click does not return until the box is
    // done.
    QObject::connect(&poll, &QTimer::timeout, [&] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (!box)
            return;
        if (const auto* label = box->findChild<QLabel*>("qt_msgbox_label")) {
            shown = label->text();
            shownWidth = label->sizeHint().width();
            shownFont = label->font();
        }
        box->done(QMessageBox::Ok);
    });
    poll.start();
    form->Button4->click();
    poll.stop();

    ASSERT_EQ(shown, address);
    const QFontMetrics metrics(shownFont);
    const int whole = metrics.horizontalAdvance(address);
    const int tail = metrics.horizontalAdvance("198.51.100.4");
    // Plain text measures as the whole string, while formatted text would measure about as the
    // tail. The threshold is their midpoint: with whole 120 and tail 80, the label must be wider
    // than 100.
    EXPECT_GT(shownWidth, (whole + tail) / 2) << "the address was shown formatted";
    EXPECT_EQ(form->ExternalIP(), Text(address));
}

} // namespace
} // namespace botpanel::testing
