// The panel window with its real settings file: start-up state, "Load",
// "Save" with its history rules, the switches, the colours, the previews,
// the swap and the coupling, the template choice and the links.
#include "panel_fixture.h"

#include "botpanel/link_label.h"
#include "platform/clock.h"
#include "platform/date_time_text.h"
#include "platform/forms/open_dialog.h"
#include "platform/profile.h"
#include "platform/shell.h"
#include "tests/support/files/file_bytes.h"
#include "tests/support/files/small_disk.h"
#include "tests/support/qt/clipped_texts.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QFileDialog>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QTextEdit>
#include <QTimer>

#include <unistd.h>

#include <array>
#include <optional>

namespace botpanel::testing {
namespace {

// The list entries, not the shown edit text.
std::vector<std::string> Entries(const QComboBox* box)
{
    std::vector<std::string> entries;
    for (int i = 0; i < box->count(); ++i)
        entries.push_back(Text(box->itemText(i)));
    return entries;
}

// The value of a key, or none when the file does not hold it.
std::optional<std::string> Key(const std::filesystem::path& file, const char* section, int key)
{
    // A value no real key holds, returned by GetPrivateProfileString when the key is missing. A
    // key stored with exactly this text would read as absent.
    constexpr const char* kAbsent = "<absent key>";
    std::string value = platform::GetPrivateProfileString(section, std::to_string(key), kAbsent, 2000, file);
    if (value == kAbsent)
        return std::nullopt;
    return value;
}

std::array<bool, 12> Checked(const TVennickMainGUI& form)
{
    std::array<bool, 12> checked {};
    // Index n-1 holds CheckBox n.
    for (int n = 1; n <= 12; ++n)
        checked[static_cast<std::size_t>(n - 1)] = form.CheckBox(n)->isChecked();
    return checked;
}

std::array<bool, 3> Warnings(const TVennickMainGUI& form)
{
    // RadioButton3 to RadioButton5, in that order.
    return { form.RadioButton3->isChecked(), form.RadioButton4->isChecked(), form.RadioButton5->isChecked() };
}

using FormTest = PanelTest;

TEST_F(FormTest, WithoutSettingsFileStartsWithDefaultsAndLoadUnchecksCrosses)
{
    auto form = MakeForm();
    EXPECT_EQ(Text(form->windowTitle()), "Vennick GUI by Tarrow");
    EXPECT_EQ(form->ExternalIP(), kTestIp);
    EXPECT_TRUE(messages_.empty());

    // Each box shows its default text and holds it as its only list entry.
    const std::pair<QComboBox*, const char*> boxes[] = {
        { form->Server, kTestIrcHost },
        { form->Channel, "#vennick" },
        { form->Botnick, "Botnick" },
        { form->Host, "Host" },
        { form->Client, "Client" },
        { form->Spieltyp, "Gametype" },
    };
    for (const auto& [box, text] : boxes) {
        EXPECT_EQ(Text(box->currentText()), text) << Text(box->objectName());
        EXPECT_EQ(Entries(box), std::vector<std::string> { text }) << Text(box->objectName());
    }
    // Default colour indices of ColorBox1 to ColorBox6.
    const int colours[] = { 0, 3, 0, 2, 2, 0 };
    for (std::size_t i = 0; i < 6; ++i)
        EXPECT_EQ(form->ColorBox(i)->currentIndex(), colours[i]) << "ColorBox" << i + 1;
    EXPECT_EQ(Text(form->Template->text()), "no Template");
    EXPECT_EQ(form->TemplateName(), "no Template");
    // Only CheckBox7 is unchecked at start-up, and the middle warning button, RadioButton4, is the
    // one checked.
    const std::array<bool, 12> allButDemo = { true, true, true, true, true, true, false, true, true, true, true, true };
    EXPECT_EQ(Checked(*form), allButDemo);
    EXPECT_EQ(Warnings(*form), (std::array<bool, 3> { false, true, false }));
    EXPECT_TRUE(form->RadioButton1->isChecked());

    // "Load" with no settings file unchecks Crosses (CheckBox5) and leaves the other switches as
    // they were.
    form->Button2->click();
    std::array<bool, 12> withoutCrosses = allButDemo;
    withoutCrosses[4] = false;
    EXPECT_EQ(Checked(*form), withoutCrosses);
}

// Every label, caption and check box shows whole in the font the panel
// really uses.
TEST_F(FormTest, EveryTextShowsWhole)
{
    auto form = MakeForm();
    // Shown first, so the layout has sized every widget before clipped texts are looked for.
    form->show();
    EXPECT_EQ(testsupport::ClippedTexts(form.get()), std::vector<std::string> {});
}

TEST_F(FormTest, StartUpWithoutIpPageLeavesExternalIpEmptyAndShowsNothing)
{
    web_.Serve(common::kIpPagePath, 404, "gone");
    auto form = MakeForm();
    EXPECT_EQ(form->ExternalIP(), "");
    EXPECT_TRUE(messages_.empty());
}

struct HistoryCase {
    const char* name;
    std::vector<std::pair<int, std::string>> before; // Host keys 40..44 in the file
    std::string newText;
    // Keys 40 to 44 after Save, in order; none means the key is absent.
    std::array<std::optional<std::string>, 5> keysAfter;
    std::vector<std::string> listAfter;
};

TEST_F(FormTest, SaveWritesHistoriesByTheirRules)
{
    // Save puts the typed text first and the previous entries after it, five at most, so the
    // oldest drops. A text equal to the first entry keeps the list, but any other text is added
    // even when it is found further down. Empty keys are skipped when read, and keys beyond the
    // saved entries are left as they were: in the fourth case key 43 stays absent and key 44 stays
    // empty.
    const HistoryCase cases[] = {
        { "new text moves a full list down", { { 40, "A" }, { 41, "B" }, { 42, "C" }, { 43, "D" }, { 44, "E" } }, "X",
            { "X", "A", "B", "C", "D" }, { "X", "A", "B", "C", "D" } },
        { "unchanged text keeps the list", { { 40, "A" }, { 41, "B" }, { 42, "C" }, { 43, "D" }, { 44, "E" } }, "A",
            { "A", "B", "C", "D", "E" }, { "A", "B", "C", "D", "E" } },
        { "no de-duplication", { { 40, "A" }, { 41, "B" }, { 42, "C" } }, "C", { "C", "A", "B", "C", std::nullopt },
            { "C", "A", "B", "C" } },
        { "empty keys close up and unwritten keys stay", { { 40, "B" }, { 41, "" }, { 42, "C" }, { 44, "" } }, "Y",
            { "Y", "B", "C", std::nullopt, "" }, { "Y", "B", "C" } },
        { "empty text is a first entry too", { { 40, "A" }, { 41, "B" } }, "",
            { "", "A", "B", std::nullopt, std::nullopt }, { "", "A", "B" } },
        { "case matters", { { 40, "a" } }, "A", { "A", "a", std::nullopt, std::nullopt, std::nullopt }, { "A", "a" } },
    };
    for (const HistoryCase& c : cases) {
        SCOPED_TRACE(c.name);
        // The file is removed for each case, so no key of an earlier case remains.
        std::filesystem::remove(IniPath());
        for (const auto& [key, value] : c.before)
            platform::WritePrivateProfileString("config", std::to_string(key), value, IniPath());
        auto form = MakeForm();
        form->Host->setEditText(QString::fromStdString(c.newText));
        form->Button3->click();
        for (int k = 0; k < 5; ++k)
            EXPECT_EQ(Key(IniPath(), "config", 40 + k), c.keysAfter[static_cast<std::size_t>(k)]) << "key " << 40 + k;
        EXPECT_EQ(Entries(form->Host), c.listAfter);
        // The shown text stays the typed one after Save.
        EXPECT_EQ(Text(form->Host->currentText()), c.newText);
    }
}

TEST_F(FormTest, EnterKeepsTheTypedTextThatDiffersFromAnEntryOnlyInCase)
{
    WriteIni("[config]\r\n40=Anna\r\n41=Ben\r\n");
    auto form = MakeForm();
    // This differs from the entry "Anna" only in case; Return must not swap it for that entry.
    form->Host->setEditText("anna");
    QKeyEvent press(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
    QCoreApplication::sendEvent(form->Host->lineEdit(), &press);
    EXPECT_EQ(Text(form->Host->currentText()), "anna");

    form->Button3->click();
    // Save then treats it as a new text and puts it ahead of "Anna".
    EXPECT_EQ(Key(IniPath(), "config", 40), "anna");
    EXPECT_EQ(Key(IniPath(), "config", 41), "Anna");
    EXPECT_EQ(Key(IniPath(), "config", 42), "Ben");
}

TEST_F(FormTest, FirstSaveWritesOnlyTheShownTextsOfTheHistories)
{
    auto form = MakeForm();
    form->Button3->click();
    // The first key of each history, and key 60 of the template, is written.
    for (const int key : { 10, 20, 30, 40, 50, 60, 70 })
        EXPECT_TRUE(Key(IniPath(), "config", key)) << key;
    // None of the older keys, first+1 to first+4, is written, since each list held only its shown
    // text. Key 60 is left out of this check.
    for (const int first : { 10, 20, 30, 40, 50, 70 }) {
        for (int older = 1; older < 5; ++older)
            EXPECT_FALSE(Key(IniPath(), "config", first + older)) << first + older;
    }
    EXPECT_EQ(Key(IniPath(), "config", 20), "#vennick");
    EXPECT_EQ(Key(IniPath(), "config", 60), "no Template");
    // "Save" ends with "Load": Crosses, checked at start-up, was saved checked.
    EXPECT_EQ(Key(IniPath(), "streaming", 5), "1");
    EXPECT_TRUE(form->CheckBox5->isChecked());
}

TEST_F(FormTest, SwitchAndWarningValuesReadAsTruncatedNumbers)
{
    struct Case {
        const char* value;
        bool checked;
    };
    // Values are read as whole numbers, with any fraction or trailing text dropped, so "1.9" and "
    // 1abc" count as 1. Only 1 checks the box, so "2" and "-1" do not.
    const Case switches[] = { { "1", true }, { "1.9", true }, { " 1abc", true }, { "0", false }, { "2", false },
        { "abc", false }, { "-1", false }, { "", false } };
    for (const Case& c : switches) {
        SCOPED_TRACE(c.value);
        WriteIni(std::string("[streaming]\r\n2=") + c.value + "\r\n");
        auto form = MakeForm();
        EXPECT_EQ(form->CheckBox2->isChecked(), c.checked);
    }

    struct WarningCase {
        const char* keys;
        std::array<bool, 3> checked;
    };
    // All three keys at 1 check RadioButton5, keys 13 and 14 check RadioButton4, and key 13 alone
    // checks RadioButton3. With none at 1, all three stay unchecked, and "x" counts as 0.
    const WarningCase warnings[] = {
        { "13=1\r\n14=1\r\n15=1\r\n", { false, false, true } },
        { "13=0\r\n14=0\r\n15=0\r\n", { false, false, false } },
        { "13=1\r\n14=0\r\n15=0\r\n", { true, false, false } },
        { "13=1\r\n14=1\r\n15=0\r\n", { false, true, false } },
        { "13=1\r\n14=x\r\n", { true, false, false } },
    };
    for (const WarningCase& c : warnings) {
        SCOPED_TRACE(c.keys);
        WriteIni(std::string("[streaming]\r\n") + c.keys);
        auto form = MakeForm();
        EXPECT_EQ(Warnings(*form), c.checked);
        // The same buttons have to be checked after the file is written and read back.
        form->Button3->click();
        EXPECT_EQ(Warnings(*form), c.checked);
    }
}

TEST_F(FormTest, ColourValuesOutsideTheListLeaveNoSelectionAndSaveAsMinusOne)
{
    // Colour keys are read the same way as truncated numbers, and the list takes 0 to 15. So 7.9
    // gives 7 and "abc" gives 0, while 99, -1 and 16 leave no selection.
    WriteIni("[colors]\r\n1=7.9\r\n2=99\r\n3=-1\r\n4=abc\r\n5=15\r\n6=16\r\n");
    auto form = MakeForm();
    const int expected[] = { 7, -1, -1, 0, 15, -1 };
    for (std::size_t i = 0; i < 6; ++i)
        EXPECT_EQ(form->ColorBox(i)->currentIndex(), expected[i]) << "ColorBox" << i + 1;
    form->Button3->click();
    // A box with no selection is saved as -1.
    const char* saved[] = { "7", "-1", "-1", "0", "15", "-1" };
    for (int i = 0; i < 6; ++i)
        EXPECT_EQ(Key(IniPath(), "colors", i + 1), saved[i]) << "key " << i + 1;
}

TEST_F(FormTest, FoulsAndFreekicksFollowEachOther)
{
    // Fouls off at start-up also leaves Freekicks (CheckBox10) unchecked.
    WriteIni("[streaming]\r\n4=0\r\n");
    auto form = MakeForm();
    EXPECT_FALSE(form->CheckBox4->isChecked());
    EXPECT_FALSE(form->CheckBox10->isChecked());

    // Clicking either box sets the other to the same state.
    form->CheckBox10->click();
    EXPECT_TRUE(form->CheckBox4->isChecked());
    EXPECT_TRUE(form->CheckBox10->isChecked());
    form->CheckBox4->click();
    EXPECT_FALSE(form->CheckBox4->isChecked());
    EXPECT_FALSE(form->CheckBox10->isChecked());

    // Freekicks has no key of its own.
    form->Button3->click();
    EXPECT_EQ(Key(IniPath(), "streaming", 4), "0");
    EXPECT_FALSE(Key(IniPath(), "streaming", 10));
}

TEST_F(FormTest, SwapExchangesHostAndClientTextsOnly)
{
    WriteIni("[config]\r\n40=H0\r\n41=H1\r\n50=C0\r\n");
    auto form = MakeForm();
    form->Host->setEditText("A");
    form->Client->setEditText("B");
    // BitBtn1 swaps only the shown texts. Pressing it twice restores them, and neither list
    // changes.
    form->BitBtn1->click();
    EXPECT_EQ(Text(form->Host->currentText()), "B");
    EXPECT_EQ(Text(form->Client->currentText()), "A");
    form->BitBtn1->click();
    EXPECT_EQ(Text(form->Host->currentText()), "A");
    EXPECT_EQ(Text(form->Client->currentText()), "B");
    EXPECT_EQ(Entries(form->Host), (std::vector<std::string> { "H0", "H1" }));
    EXPECT_EQ(Entries(form->Client), (std::vector<std::string> { "C0" }));
}

TEST_F(FormTest, PreviewsShowOneLineInTheChosenColours)
{
    auto form = MakeForm();
    auto colours = [](const QTextEdit* preview) {
        return std::pair { preview->palette().color(QPalette::Text).rgb(),
            preview->palette().color(QPalette::Base).rgb() };
    };
    // Defaults: white on green, white on blue (160), blue on white.
    EXPECT_EQ(colours(form->RichEdit1), std::pair(qRgb(255, 255, 255), qRgb(0, 128, 0)));
    EXPECT_EQ(colours(form->RichEdit2), std::pair(qRgb(255, 255, 255), qRgb(0, 0, 160)));
    EXPECT_EQ(colours(form->RichEdit3), std::pair(qRgb(0, 0, 160), qRgb(255, 255, 255)));

    // setCurrentIndex does not emit activated, so the signal is sent by hand. The last index, 13,
    // gives magenta text.
    for (const int position : { 12, 10, 13 }) {
        form->ColorBox1->setCurrentIndex(position);
        Q_EMIT form->ColorBox1->activated(position);
    }
    EXPECT_EQ(colours(form->RichEdit1).first, qRgb(255, 0, 255));
    // A box without a selection leaves its colour as it was.
    form->ColorBox1->setCurrentIndex(-1);
    // Called directly, since setCurrentIndex emits no activated signal.
    form->ColorBox1Change();
    EXPECT_EQ(colours(form->RichEdit1).first, qRgb(255, 0, 255));

    EXPECT_EQ(Text(form->RichEdit1->toPlainText()), "Tarrow wins the game.");
    EXPECT_EQ(Text(form->RichEdit2->toPlainText()), "Nice GOAL! for Tarrow.");
    EXPECT_EQ(Text(form->RichEdit3->toPlainText()), "Nice GOAL! for Tarrow.");
    EXPECT_TRUE(form->RichEdit1->isReadOnly());
    EXPECT_EQ(form->RichEdit1->focusPolicy(), Qt::NoFocus);
}

TEST_F(FormTest, IrcExampleFollowsTheBoxesWithTheLocalTime)
{
    auto form = MakeForm();
    // The IRC example stays empty until a text is edited.
    EXPECT_EQ(Text(form->RichEdit4->toPlainText()), "");
    form->Botnick->setEditText("Robo");
    form->Channel->setEditText("#league");
    form->Host->setEditText("");
    form->Client->setEditText("");
    form->Spieltyp->setEditText("Friendly");
    const std::string before = platform::LongTimeText(platform::LocalTime());
    // textEdited is emitted by hand, since setEditText does not emit it. The time is read before
    // and after, so the check still matches if a second passes in between.
    Q_EMIT form->Server->lineEdit()->textEdited("typed");
    const std::string after = platform::LongTimeText(platform::LocalTime());

    const std::string shown = Text(form->RichEdit4->toPlainText());
    auto expected = [](const std::string& t) {
        // Empty host and client leave two blanks in "between  and".
        return "(" + t + ") ^Robo has joined #league\n(" + t + ") Friendly between  and .";
    };
    EXPECT_TRUE(shown == expected(before) || shown == expected(after)) << shown;
    EXPECT_EQ(form->RichEdit4->palette().color(QPalette::Text).rgb(), qRgb(255, 0, 0));
    EXPECT_EQ(form->RichEdit4->palette().color(QPalette::Base).rgb(), qRgb(0, 0, 0));
}

TEST_F(FormTest, LoadTplTakesTheFileNameAloneAndCancelKeepsIt)
{
    std::optional<platform::forms::OpenDialogRequest> asked;
    std::optional<std::filesystem::path> answer = std::filesystem::path("/some/where/Liga Cup.TPL");
    // The handler takes the dialog's place: it records each request and returns answer. An empty
    // answer acts as a cancel.
    platform::forms::SetOpenDialogHandler([&](const platform::forms::OpenDialogRequest& request) {
        asked = request;
        return answer;
    });
    auto form = MakeForm();
    form->Button5->click();
    ASSERT_TRUE(asked);
    // The first opening starts in the current folder and asks for .tpl files.
    EXPECT_EQ(asked->folder, ".");
    EXPECT_EQ(asked->extension, ".tpl");
    // Only the file name is kept, with its case as chosen.
    EXPECT_EQ(form->TemplateName(), "Liga Cup.TPL");
    EXPECT_EQ(Text(form->Template->text()), "Liga Cup.TPL");
    // Not written until "Save".
    EXPECT_FALSE(Key(IniPath(), "config", 60));

    // The next opening starts at the file chosen last, also after a cancel.
    answer.reset();
    form->Button5->click();
    EXPECT_EQ(asked->folder, "/some/where/Liga Cup.TPL");
    // The cancel leaves the chosen template in place.
    EXPECT_EQ(form->TemplateName(), "Liga Cup.TPL");
    form->Button5->click();
    EXPECT_EQ(asked->folder, "/some/where/Liga Cup.TPL");
    form->Button3->click();
    // Only Save writes the name to key 60.
    EXPECT_EQ(Key(IniPath(), "config", 60), "Liga Cup.TPL");
}

TEST_F(FormTest, LoadTplDialogNamesItsFilter)
{
    auto form = MakeForm();
    // The real dialog, cancelled as soon as it shows.
    platform::forms::SetOpenDialogHandler({});
    QString filter;
    QTimer poll;
    poll.setInterval(20);
    // The dialog runs modally inside the click, so the timer fires every 20 ms in the dialog's
    // event loop. When it finds the dialog, it reads the selected filter and rejects the dialog.
    // If the filter box is not found, filter stays empty and the check fails.
    QObject::connect(&poll, &QTimer::timeout, [&] {
        auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
        if (!dialog)
            return;
        if (const auto* types = dialog->findChild<QComboBox*>("fileTypeCombo"))
            filter = types->currentText();
        dialog->reject();
    });
    poll.start();
    form->Button5->click();
    poll.stop();
    EXPECT_EQ(Text(filter), "Vennick Templates (*.tpl)");
    // The rejected dialog leaves the template as it was.
    EXPECT_EQ(form->TemplateName(), "no Template");
}

TEST_F(FormTest, TemplateCaptionShowsTheNameAsItStands)
{
    // A name that reads like markup must still be shown character for
    // character, not formatted.
    const QString name = "<i></i>league.tpl";
    WriteIni("[config]\r\n60=" + Text(name) + "\r\n");
    auto form = MakeForm();
    ASSERT_EQ(form->Template->text(), name);
    const QFontMetrics metrics(form->Template->font());
    const int whole = metrics.horizontalAdvance(name);
    const int tail = metrics.horizontalAdvance("league.tpl");
    // Shown as plain text, the caption is about as wide as the whole name. Formatted, the empty
    // tags would vanish and it would be about as wide as "league.tpl". The hint must pass the
    // midpoint of the two: with widths 100 and 60, it must exceed 80.
    EXPECT_GT(form->Template->sizeHint().width(), (whole + tail) / 2);
}

TEST_F(FormTest, LinksOpenTheirAddresses)
{
    std::vector<std::string> opened;
    // Each address is recorded instead of opened, and returning true reports success.
    platform::SetShellOpenHandler([&](const std::string& address) {
        opened.push_back(address);
        return true;
    });
    auto form = MakeForm();
    form->Label1Click();
    form->Label12Click();
    form->Label5Click();
    form->Label8Click();
    form->StaticText17Click();
    // The last two links use the test web server's host and port.
    const std::string web = "http://" + web_.HostPort();
    EXPECT_EQ(opened,
        (std::vector<std::string> { "http://bot-home-page.example/", "http://bot-home-page.example/",
            "http://controller-site.example/", web + "/", web + "/pafiledb/uploads/launcher/matches3.php" }));
    EXPECT_EQ(Text(form->Label1->text()), "http://bot-home-page.example/");
}

TEST_F(FormTest, SettingsValuesAreCutAndWindowsTextIsRead)
{
    const std::string long600(600, 'v');
    // Byte 0xF6 in the file's 8-bit text is read as ö, and key 40 holds 600 characters.
    WriteIni("[config]\r\n30=J\xF6rg\r\n40=" + long600 + "\r\n");
    auto form = MakeForm();
    EXPECT_EQ(Text(form->Botnick->currentText()), "J\u00F6rg");
    // Values are cut to 499 characters when read.
    EXPECT_EQ(form->Host->currentText().size(), 499);

    form->Client->setEditText(QString(250, QChar(u'\u00E9')));
    form->Button3->click();
    // After Save, the texts are cut to 199 characters, both the 250 typed ones and the 499 read
    // from the file.
    EXPECT_EQ(form->Client->currentText(), QString(199, QChar(u'\u00E9')));
    EXPECT_EQ(form->Host->currentText().size(), 199);
}

// A "Save" that cannot write keeps what the user typed and says why; the
// file keeps every byte (its [streaming] section above all).
TEST_F(FormTest, AFailedSaveKeepsTheFormAsTypedAndSaysWhy)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "needs root for the small disk";
    // Close to a whole page, so that the saved file needs one page more.
    std::string stored = "[config]\r\n10=irc.example\r\n20=#league\r\n[streaming]\r\n5=0\r\n9=0\r\n";
    // Pads the file to 4090 bytes. The two bytes of "; ", the dashes and the two bytes of the line
    // end add up to 4090 minus the stored length. So the longer file that Save writes needs a
    // further 4096-byte page.
    stored += "; " + std::string(4090 - stored.size() - 4, '-') + "\r\n";
    struct Case {
        const char* name;
        bool fullDisk;
        const char* reason;
    };
    for (const Case& run : { Case { "read-only file", false, "Permission denied" },
             Case { "full disk", true, "No space left on device" } }) {
        SCOPED_TRACE(run.name);
        std::optional<testsupport::SmallDisk> disk;
        std::filesystem::path folder = folder_;
        if (run.fullDisk) {
            // A 64 KiB disk, filled after the file is written, so the file exists but cannot grow.
            disk.emplace(64 * 1024);
            ASSERT_TRUE(disk->ready());
            folder = disk->Path();
        }
        const std::filesystem::path ini = folder / "Vennick.ini";
        testsupport::WriteWholeFile(ini, stored);
        if (disk)
            disk->Fill();
        else
            std::filesystem::permissions(ini, std::filesystem::perms(0444));
        messages_.clear();

        // Made directly with the case's folder, which for the full disk is the small disk's path.
        auto form = std::make_unique<TVennickMainGUI>(folder);
        form->Channel->setEditText("#typed");
        form->CheckBox9->setChecked(true);
        form->Button3->click();

        // Exactly one message, naming the file and the reason the system gives.
        EXPECT_EQ(messages_,
            std::vector<std::string> {
                "Settings not saved.\nThe file \"" + ini.string() + "\" could not be written: " + run.reason + "." });
        EXPECT_EQ(Text(form->Channel->currentText()), "#typed");
        // A failed Save leaves the list unchanged.
        EXPECT_EQ(form->Channel->count(), 1) << "the list as it was read";
        EXPECT_TRUE(form->CheckBox9->isChecked());
        EXPECT_EQ(testsupport::ReadWholeFile(ini), stored);
        // Write permission is given back after each case.
        std::filesystem::permissions(ini, std::filesystem::perms(0644));
    }
}

// A settings file that cannot be read: the defaults, a box that says why at
// start-up and at "Load", and a "Save" that keeps the file as it is.
TEST_F(FormTest, ASettingsFileThatCannotBeReadSaysWhyAndShowsTheDefaults)
{
    const std::filesystem::path ini = folder_ / "Vennick.ini";
    // A folder in the settings file's place makes every read and write fail with "Is a directory".
    std::filesystem::create_directory(ini);
    const std::string notLoaded
        = "Settings not loaded.\nThe file \"" + ini.string() + "\" could not be read: Is a directory.";
    auto form = MakeForm();
    EXPECT_EQ(messages_, std::vector<std::string> { notLoaded });
    EXPECT_EQ(Text(form->Channel->currentText()), "#vennick");

    struct Case {
        const char* button;
        // A pointer to member, so one loop presses Load and then Save on the same form.
        QPushButton* TVennickMainGUI::*member;
        std::string message;
    };
    const Case cases[] = {
        { "Load", &TVennickMainGUI::Button2, notLoaded },
        { "Save", &TVennickMainGUI::Button3,
            "Settings not saved.\nThe file \"" + ini.string() + "\" could not be written: Is a directory." },
    };
    for (const Case& run : cases) {
        SCOPED_TRACE(run.button);
        messages_.clear();
        ((*form).*run.member)->click();
        EXPECT_EQ(messages_, std::vector<std::string> { run.message });
        // Neither press removes or replaces the folder.
        EXPECT_TRUE(std::filesystem::is_directory(ini));
    }
}

TEST_F(FormTest, PasswordNeverReachesTheSettingsFile)
{
    auto form = MakeForm();
    // Pressing Start first means the password has been used before Save writes the file.
    form->Button1->click();
    form->Button3->click();
    EXPECT_EQ(ReadIni().find(kTestPassword), std::string::npos) << "the settings file holds the password";
}

} // namespace
} // namespace botpanel::testing
