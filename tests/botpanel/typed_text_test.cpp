// What the user puts into the panel is what "Save" stores: a pasted text of
// several lines keeps its first line, a template file name that holds line
// breaks is cut the same way, and a long value of characters beyond Latin
// reads back whole, never as a Windows text.
#include "panel_fixture.h"

#include "platform/forms/open_dialog.h"
#include "platform/profile.h"

#include <QClipboard>
#include <QComboBox>
#include <QCoreApplication>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include <optional>
#include <set>
#include <string_view>

namespace botpanel::testing {
namespace {

using SectionKey = std::pair<std::string, std::string>;

// Every "section/key" of the file, read line by line as any INI reader
// would: a line break in a value would show here as a key of its own.
std::set<SectionKey> FileKeys(std::string_view content)
{
    std::set<SectionKey> keys;
    std::string section;
    while (!content.empty()) {
        const std::size_t end = content.find_first_of("\r\n");
        const std::string_view line = content.substr(0, end);
        content.remove_prefix(end == std::string_view::npos ? content.size() : end + 1);
        if (line.starts_with('[') && line.ends_with(']'))
            section = line.substr(1, line.size() - 2);
        else if (const std::size_t equals = line.find('='); equals != std::string_view::npos)
            keys.emplace(section, line.substr(0, equals));
    }
    return keys;
}

// The keys a "Save" writes when every history list holds one entry: each
// x0, and with a new Channel text the list's old entry as x1.
std::set<SectionKey> KeysOfAFirstSave(bool newChannel)
{
    std::set<SectionKey> keys;
    for (const char* key : { "1", "2", "3", "4", "5", "6" })
        keys.emplace("colors", key);
    for (const char* key : { "10", "20", "30", "40", "50", "60", "70" })
        keys.emplace("config", key);
    if (newChannel)
        keys.emplace("config", "21");
    for (const char* key : { "1", "2", "3", "4", "5", "6", "7", "8", "9", "11", "12", "13", "14", "15" })
        keys.emplace("streaming", key);
    return keys;
}

std::optional<std::string> Key(const std::filesystem::path& file, const char* section, const char* key)
{
    constexpr const char* kAbsent = "<absent key>";
    std::string value = platform::GetPrivateProfileString(section, key, kAbsent, 4000, file);
    if (value == kAbsent)
        return std::nullopt;
    return value;
}

void Paste(QLineEdit* edit, const QString& text)
{
    QGuiApplication::clipboard()->setText(text);
    QKeyEvent press(QEvent::KeyPress, Qt::Key_V, Qt::ControlModifier);
    QCoreApplication::sendEvent(edit, &press);
}

using TypedTextTest = PanelTest;

TEST_F(TypedTextTest, APastedTextKeepsItsFirstLineAndSaveStoresOnlyThePanelsKeys)
{
    struct Case {
        const char* name;
        const char* before;
        int cursor;
        const char* pasted;
        const char* after;
    };
    const Case cases[] = {
        { "a key of its own on the second line", "", 0, "#league\r\n24=#injected", "#league" },
        { "into the middle: the field's own text stays", "#lgue", 2, "ea\n24=#injected", "#league" },
        { "a CR alone", "", 0, "#league\r[colors]", "#league" },
        { "a text that begins with its line break adds nothing", "#league", 7, "\n#more", "#league" },
    };
    for (const Case& run : cases) {
        SCOPED_TRACE(run.name);
        std::filesystem::remove(IniPath());
        auto form = MakeForm();
        QLineEdit* edit = form->Channel->lineEdit();
        edit->setText(run.before);
        edit->setCursorPosition(run.cursor);
        Paste(edit, run.pasted);
        EXPECT_EQ(Text(form->Channel->currentText()), run.after);

        form->Button3->click();
        EXPECT_EQ(FileKeys(ReadIni()), KeysOfAFirstSave(true));
        EXPECT_EQ(Key(IniPath(), "config", "20"), run.after);
        EXPECT_EQ(Text(form->Channel->currentText()), run.after);
        EXPECT_EQ(form->Channel->count(), 2);
        EXPECT_EQ(Text(form->Channel->itemText(1)), "#vennick");
    }
}

// The name's later lines would make a [colors] section of their own in
// [config], ahead of the real one.
TEST_F(TypedTextTest, ATemplateFileNameKeepsItsFirstLineAndTheColoursStayAsSaved)
{
    platform::forms::SetOpenDialogHandler([](const platform::forms::OpenDialogRequest&) {
        return std::optional<std::filesystem::path>("/templates/Liga\n[colors]\n1=1\n2=1\n3=1\n4=1\n5=1\n6=1\n;.tpl");
    });
    auto form = MakeForm();
    const int chosen[] = { 4, 8, 12, 0, 7, 15 };
    for (std::size_t box = 0; box < 6; ++box)
        form->ColorBox(box)->setCurrentIndex(chosen[box]);
    form->Button5->click();
    EXPECT_EQ(form->TemplateName(), "Liga");
    EXPECT_EQ(Text(form->Template->text()), "Liga");

    for (const char* save : { "the first save", "the next save" }) {
        SCOPED_TRACE(save);
        form->Button3->click();
        EXPECT_EQ(FileKeys(ReadIni()), KeysOfAFirstSave(false));
        EXPECT_EQ(Key(IniPath(), "config", "60"), "Liga");
        for (std::size_t box = 0; box < 6; ++box)
            EXPECT_EQ(form->ColorBox(box)->currentIndex(), chosen[box]) << "ColorBox" << box + 1;
    }
}

// A value is decoded whole and then cut to 499 characters, so a cut never
// falls inside a character; "Save" then writes its first 199 characters.
TEST_F(TypedTextTest, ALongValueIsCutInCharactersAndSavedAsShown)
{
    const QString han(QChar(u'\u4E2D'));
    const QString eAcute(QChar(u'\u00E9'));
    struct Case {
        const char* name;
        std::string stored;
        QString shown;
    };
    const Case cases[] = {
        { "700 characters of three bytes", (han.repeated(700)).toStdString(), han.repeated(499) },
        { "400 characters of three bytes", (han.repeated(400)).toStdString(), han.repeated(400) },
        { "700 characters of two bytes", (eAcute.repeated(700)).toStdString(), eAcute.repeated(499) },
        { "700 characters of the Windows code page", std::string(700, '\xE9'), eAcute.repeated(499) },
    };
    for (const Case& run : cases) {
        SCOPED_TRACE(run.name);
        WriteIni("[config]\r\n40=" + run.stored + "\r\n");
        auto form = MakeForm();
        EXPECT_EQ(Text(form->Host->currentText()), Text(run.shown));

        form->Button3->click();
        EXPECT_EQ(Key(IniPath(), "config", "40"), Text(run.shown.left(199)));
        EXPECT_EQ(Text(form->Host->currentText()), Text(run.shown.left(199)));
    }
}

} // namespace
} // namespace botpanel::testing
