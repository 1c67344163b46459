#include "form_fixture.h"

#include "platform/forms/message_box.h"
#include "platform/shell.h"
#include "tests/support/qt/clipped_texts.h"
#include "tests/support/servers/scoped_settings.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>

#include <fstream>

namespace patcher::testing {
namespace {

using Settings = std::vector<std::pair<std::string, std::string>>;

namespace fs = std::filesystem;

std::string BoxTexts(const TForm1& form)
{
    return form.stadium->currentText().toStdString() + "/" + form.gamespeed->currentText().toStdString() + "/"
        + form.difficulty->currentText().toStdString();
}

// The user picks an entry from a box's list.
void Pick(QComboBox* box, const QString& text)
{
    const int index = box->findText(text);
    ASSERT_GE(index, 0) << text.toStdString();
    box->setCurrentIndex(index);
    Q_EMIT box->activated(index);
}

// The user types into a box's edit field.
void Type(QComboBox* box, const QString& text)
{
    box->lineEdit()->clear();
    QTest::keyClicks(box->lineEdit(), text);
}

using QuayletForm = FormTest;

TEST_F(QuayletForm, StartsWithTheStartEntriesVarloAndNotRunning)
{
    for (bool full : { true, false }) {
        const auto form = full ? MakeFullForm() : MakeReducedForm();
        EXPECT_EQ(Text(form->windowTitle()), full ? "Quaylet by Tarrow 1.52" : "Quaylet by Tarrow 1.11");
        EXPECT_EQ(BoxTexts(*form), "default/Faster/default");
        EXPECT_EQ(Text(form->gamelength->currentText()), "not yet available");
        EXPECT_FALSE(form->gamelength->isEnabled());
        EXPECT_EQ(form->gamelength->count(), 8);
        EXPECT_TRUE(form->RadioButton1->isChecked());
        EXPECT_EQ(Text(form->StatusText()), "not running");
        EXPECT_TRUE(form->Button1->isEnabled());
        EXPECT_FALSE(form->Button2->isEnabled());
        EXPECT_EQ(Text(form->Button1->text()), "Install Patch");
        EXPECT_EQ(Text(form->Button2->text()), "Remove Patch");
        EXPECT_EQ(Text(form->RadioButton4->text()), "Varlo Offline Events");
    }
}

TEST_F(QuayletForm, LeagueButtonsApplyTheirPresetsOnlyWhenNewlySelected)
{
    const auto form = MakeFullForm();
    form->RadioButton4->click();
    EXPECT_EQ(BoxTexts(*form), "default/Faster/World-Class");

    // A box change that leaves these three texts selects the button again.
    form->RadioButton3->click();
    Pick(form->stadium, "default");
    EXPECT_TRUE(form->RadioButton4->isChecked());

    // Clanbase's preset is Varlo's, and Clanbase stays selected.
    form->RadioButton2->click();
    EXPECT_EQ(BoxTexts(*form), "default/Faster/default");
    EXPECT_TRUE(form->RadioButton2->isChecked());

    // A click on the selected button changes nothing.
    form->RadioButton1->click();
    form->difficulty->setCurrentIndex(3); // "Pro", from code: no change handler
    EXPECT_TRUE(form->RadioButton1->isChecked());
    form->RadioButton1->click();
    EXPECT_EQ(BoxTexts(*form), "default/Faster/Pro");

    // "Other" has no preset.
    form->RadioButton3->click();
    EXPECT_EQ(BoxTexts(*form), "default/Faster/Pro");
}

TEST_F(QuayletForm, BoxChangesSelectTheMatchingLeague)
{
    const auto form = MakeFullForm();
    Pick(form->stadium, "Euro 3");
    EXPECT_TRUE(form->RadioButton3->isChecked());
    Pick(form->stadium, "default");
    EXPECT_TRUE(form->RadioButton1->isChecked());
    EXPECT_EQ(BoxTexts(*form), "default/Faster/default");

    // Typed text is compared exactly, with case, also once Enter is pressed.
    Type(form->gamespeed, "faster");
    EXPECT_TRUE(form->RadioButton3->isChecked());
    EXPECT_EQ(Text(form->gamespeed->currentText()), "faster");
    QTest::keyClick(form->gamespeed->lineEdit(), Qt::Key_Return);
    EXPECT_EQ(Text(form->gamespeed->currentText()), "faster");
    EXPECT_TRUE(form->RadioButton3->isChecked());
}

// What the user types stays as typed: completion and Enter take an entry
// only when it is spelt with the same case.
TEST_F(QuayletForm, TypingAndEnterKeepTheCaseTyped)
{
    struct Case {
        const char* box;
        const char* typed;
        const char* shown;
    };
    const Case cases[] = {
        { "gamespeed", "faster", "faster" },
        { "gamespeed", "Faster", "Faster" },
        { "difficulty", "uber", "uber" },
        { "stadium", "DEFAULT", "DEFAULT" },
    };
    const auto form = MakeFullForm();
    form->show();
    for (const Case& c : cases) {
        auto* box = form->findChild<QComboBox*>(c.box);
        ASSERT_NE(box, nullptr) << c.box;
        Type(box, c.typed);
        QTest::keyClick(box->lineEdit(), Qt::Key_Return);
        EXPECT_EQ(Text(box->currentText()), c.shown) << c.box << " " << c.typed;
    }
}

// Every label, caption and status line shows whole in the font the form
// really uses (the patched status line: the run's test).
TEST_F(QuayletForm, EveryTextShowsWhole)
{
    for (bool full : { true, false }) {
        SCOPED_TRACE(full ? "1.52" : "1.11");
        const auto form = full ? MakeFullForm() : MakeReducedForm();
        form->show();
        EXPECT_EQ(testsupport::ClippedTexts(form.get()), std::vector<std::string> {});
        // The longer status line of a run waiting for the game.
        form->Button1->click();
        ASSERT_TRUE(WaitUntil([&] { return form->StatusText() == PatchRun::kWaitingStatus; }, 5000));
        EXPECT_EQ(testsupport::ClippedTexts(form.get()), std::vector<std::string> {});
        form->Button2->click();
    }
}

// The captions are drawn in full in the font the form really uses.
TEST_F(QuayletForm, CaptionsFitTheirButtons)
{
    for (bool full : { true, false }) {
        const auto form = full ? MakeFullForm() : MakeReducedForm();
        form->show();
        for (QPushButton* button : { form->Button1, form->Button2 }) {
            EXPECT_LE(button->sizeHint().width(), button->width()) << Text(button->text());
            EXPECT_LE(button->fontMetrics().horizontalAdvance(button->text()), button->contentsRect().width())
                << Text(button->text());
            EXPECT_LE(button->x() + button->width(), button->parentWidget()->width()) << Text(button->text());
        }
        EXPECT_LE(form->Button1->x() + form->Button1->width(), form->Button2->x());
    }
}

TEST_F(QuayletForm, ClanbaseSelectedByTheBoxesSetsThemBack)
{
    const auto form = MakeFullForm();
    Pick(form->gamespeed, "default");
    EXPECT_TRUE(form->RadioButton3->isChecked());
    Pick(form->difficulty, "Uber");
    // default/default/Uber selects Clanbase, whose preset sets Faster/default.
    EXPECT_TRUE(form->RadioButton2->isChecked());
    EXPECT_EQ(BoxTexts(*form), "default/Faster/default");

    // With Clanbase already selected the same texts stay as they are.
    form->gamespeed->setCurrentIndex(0);
    Pick(form->difficulty, "Uber");
    EXPECT_TRUE(form->RadioButton2->isChecked());
    EXPECT_EQ(BoxTexts(*form), "default/default/Uber");

    // The stadium box decides that combination as "Other".
    Pick(form->stadium, "default");
    EXPECT_TRUE(form->RadioButton3->isChecked());
    EXPECT_EQ(BoxTexts(*form), "default/default/Uber");
}

TEST_F(QuayletForm, VisitHomepageOpensTheHomePageSetting)
{
    testsupport::ScopedSettings settings(Settings { { "BotHomePageUrl", "http://127.0.0.1:9/home" } });
    std::vector<std::string> opened;
    platform::SetShellOpenHandler([&](const std::string& address) {
        opened.push_back(address);
        return true;
    });
    const auto form = MakeReducedForm();
    form->visitHomepage1->trigger();
    platform::SetShellOpenHandler({});
    EXPECT_EQ(opened, std::vector<std::string> { "http://127.0.0.1:9/home" });
}

TEST_F(QuayletForm, CustomGameLengthWarnsAndAddsAnEntry)
{
    std::vector<std::string> messages;
    platform::forms::SetBoxHandler([&](const platform::forms::BoxRequest& box) {
        messages.push_back(box.text);
        return platform::forms::BoxAnswer::Ok;
    });
    const auto form = MakeFullForm();
    form->gamelength->setCurrentIndex(7);
    form->gamelengthChange();
    platform::forms::SetBoxHandler({});
    EXPECT_EQ(messages, std::vector<std::string> { "Its not fully implemented. DONT USE IT!" });
    EXPECT_EQ(form->gamelength->count(), 9);
    EXPECT_EQ(form->gamelength->currentIndex(), 8);
    EXPECT_EQ(Text(form->gamelength->currentText()), "0 Minutes");
}

// List files written during the run (what a report left when one of its
// files could not be written) go at closing in the full edition.
TEST_F(QuayletForm, ClosingDeletesTheListFilesOnlyInTheFullEdition)
{
    const std::vector<std::string> lists = { "match.lst", "processes.lst", "processes1.lst", "processes2.lst" };
    for (bool full : { true, false }) {
        auto form = full ? MakeFullForm() : MakeReducedForm();
        for (const std::string& name : lists)
            std::ofstream(folder_ / name) << "x";
        std::ofstream(folder_ / "other.lst") << "x";
        form->show();
        form->close();
        EXPECT_TRUE(form->state().Stopped);
        EXPECT_EQ(form->state().LoopState, 3);
        for (const std::string& name : lists)
            EXPECT_EQ(fs::exists(folder_ / name), !full) << name;
        EXPECT_TRUE(fs::exists(folder_ / "other.lst"));
    }
    // Missing files are no error.
    auto form = MakeFullForm();
    form->show();
    EXPECT_TRUE(form->close());
}

TEST_F(QuayletForm, ClosingLeavesTheListFilesOfAReportWithoutArchive)
{
    const std::vector<std::string> lists = { "match.lst", "processes.lst", "processes1.lst", "processes2.lst" };
    auto form = MakeFullForm();
    for (const std::string& name : lists)
        std::ofstream(folder_ / name) << "x";
    Full(*form).watchPass().watch().ReportFilesKept = true;
    form->show();
    form->close();
    for (const std::string& name : lists)
        EXPECT_TRUE(fs::exists(folder_ / name)) << name;
}

} // namespace
} // namespace patcher::testing
