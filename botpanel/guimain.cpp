/*
 * The panel window's behaviour: start-up, the reading and writing of the settings file, the
 * previews, and the handlers of its buttons and links. The constructor builds the widgets, looks
 * up the external IP with a short time limit, fills the colour boxes and then loads the settings,
 * in an order the later steps depend on. The handlers share externalIp_, templateName_ and
 * templateDialogFile_: the IP button and the start-up lookup set the IP, "Load Tpl" and league
 * channels set the template, and "Start Bot" reads both. "Start Bot" gathers every control into
 * BotStartFields, adds the colour codes, the Internet time and the kept values, builds the command
 * line and starts the bot from its own folder. "Save" writes the form and then reloads it through
 * the Load handler.
 */
#include "botpanel/guimain.h"

#include "botpanel/bot_command_line.h"
#include "botpanel/bot_program.h"
#include "botpanel/ini_text.h"
#include "botpanel/previews.h"
#include "common/external_ip.h"
#include "common/internet_time.h"
#include "common/suite_web.h"
#include "platform/clock.h"
#include "platform/concat.h"
#include "platform/date_time_text.h"
#include "platform/forms/bridge_answer.h"
#include "platform/forms/caption_fit.h"
#include "platform/forms/message_box.h"
#include "platform/forms/open_dialog.h"
#include "platform/settings.h"
#include "platform/shell.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QGuiApplication>
#include <QLabel>
#include <QRadioButton>
#include <QTextEdit>

#include <ctime>
#include <system_error>

namespace botpanel {
namespace {

// Shown by the IP button both when no IP came back and when there is no clipboard.
constexpr const char* kNotPossible = "Not possible, please try again later";
constexpr const char* kResultsPagePath = "/pafiledb/uploads/launcher/matches3.php";

std::string Text(const QComboBox* box)
{
    return box->currentText().toStdString();
}

QString FromText(const std::string& text)
{
    return QString::fromStdString(text);
}

// position must lie inside the colour table; ColorBox1Change checks each index before it calls
// this.
QColor TableColor(int position)
{
    const IrcColor& color = IrcColorTable()[static_cast<std::size_t>(position)];
    return QColor(color.red, color.green, color.blue);
}

// The local date and time at the press, written with "-", ":" and a blank
// so that the demo name's time part becomes "2007.03.14_18.22.05".
std::string LocalDateTimeText()
{
    const std::tm now = platform::LocalTime();
    // 32 bytes hold the 19 characters of "2007-03-14 18:22:05" and the terminator with room to
    // spare.
    char text[32] = {};
    std::strftime(text, sizeof text, "%Y-%m-%d %H:%M:%S", &now);
    return text;
}

} // namespace

TVennickMainGUI::TVennickMainGUI(std::filesystem::path programFolder, QWidget* parent)
    : QWidget(parent,
        Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint
            | Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint)
    , programFolder_(std::move(programFolder))
{
    // Prepared first, so that any later press of "Start Bot" can ask it for the time.
    common::PrepareDaytimeClient(NMDayTime1);
    // Every later step works on the widgets built here.
    BuildComponents();
    LookUpExternalIpAtStartUp();
    // The colour boxes need their items before ReadSettings selects the stored indices in them.
    FillColorBoxes();
    ReadSettings(Reading::StartUp);
    ColorBox1Change();
    // Runs last, after every text the constructor sets is in place.
    platform::forms::FitTexts(this);
}

TVennickMainGUI::~TVennickMainGUI() = default;

QComboBox* TVennickMainGUI::ColorBox(std::size_t index) const
{
    // index runs from 0 to 5: even indexes are foregrounds and odd ones backgrounds, two for each
    // preview row.
    QComboBox* const boxes[] = { ColorBox1, ColorBox2, ColorBox3, ColorBox4, ColorBox5, ColorBox6 };
    return boxes[index];
}

QCheckBox* TVennickMainGUI::CheckBox(int number) const
{
    QCheckBox* const boxes[] = { CheckBox1, CheckBox2, CheckBox3, CheckBox4, CheckBox5, CheckBox6, CheckBox7, CheckBox8,
        CheckBox9, CheckBox10, CheckBox11, CheckBox12 };
    // number counts from 1 to 12, matching the box names and checked[number - 1].
    return boxes[number - 1];
}

QComboBox* TVennickMainGUI::HistoryBox(std::size_t index) const
{
    // The order of the histories arrays, on reading and on saving alike.
    QComboBox* const boxes[] = { Server, Channel, Botnick, Host, Client, Spieltyp };
    return boxes[index];
}

// The window shows only after this lookup; a web host that never answers
// must not keep it from showing, so the lookup is bounded tighter than the
// button's.
void TVennickMainGUI::LookUpExternalIpAtStartUp()
{
    IdHTTP1.SetConnectTimeoutMs(kStartUpLookupMs);
    IdHTTP1.SetTotalTimeoutMs(kStartUpLookupMs);
    const common::ExternalIpLookup lookup = common::LookupExternalIP(IdHTTP1);
    // A failed lookup leaves externalIp_ empty until the IP button succeeds.
    if (lookup.ip)
        externalIp_ = *lookup.ip;
    // Restored so the IP button gets the client's default time-outs.
    IdHTTP1.SetConnectTimeoutMs(platform::HttpClient::kDefaultConnectTimeoutMs);
    IdHTTP1.SetTotalTimeoutMs(platform::HttpClient::kDefaultTotalTimeoutMs);
}

std::filesystem::path TVennickMainGUI::SettingsPath() const
{
    return programFolder_ / kSettingsFileName;
}

void TVennickMainGUI::ShowSettingsFileError(const char* what, const char* done, const std::error_code& error)
{
    // For example "Settings not loaded.\nThe file \"<folder>/<settings file>\" could not be read:
    // <system message>."
    platform::forms::ShowBox(this,
        { kPanelCaption,
            platform::Concat({ what, "\nThe file \"", SettingsPath().string(), "\" could not be ", done, ": ",
                error.message(), "." }),
            platform::forms::BoxIcon::Error, platform::forms::BoxButtons::Ok });
}

void TVennickMainGUI::SetWarnings(const std::array<bool, 3>& warnings)
{
    // The group would keep one button checked; the file may check none.
    warningGroup_->setExclusive(false);
    RadioButton3->setChecked(warnings[0]);
    RadioButton4->setChecked(warnings[1]);
    RadioButton5->setChecked(warnings[2]);
    // Turning exclusivity back on checks nothing, so a row stored as all false stays unchecked.
    warningGroup_->setExclusive(true);
}

std::array<bool, 3> TVennickMainGUI::Warnings() const
{
    return { RadioButton3->isChecked(), RadioButton4->isChecked(), RadioButton5->isChecked() };
}

void TVennickMainGUI::ReadSettings(Reading reading)
{
    const StoredSettings stored = ReadSettingsFile(SettingsPath(), reading);
    // The form then shows the defaults; a "Save" refuses the unreadable file.
    if (stored.readError)
        ShowSettingsFileError("Settings not loaded.", "read", stored.readError);
    templateName_ = stored.templateName;
    for (std::size_t index = 0; index < kColorBoxCount; ++index)
        ColorBox(index)->setCurrentIndex(stored.colors[index]);
    for (std::size_t index = 0; index < kHistoryBoxCount; ++index) {
        QComboBox* box = HistoryBox(index);
        // Cleared first so that Load replaces the list and does not add to it; the edit field then
        // shows entry 0.
        box->clear();
        for (const std::string& entry : stored.histories[index])
            box->addItem(FromText(entry));
        box->setCurrentIndex(0);
    }
    Template->setText(FromText(templateName_));
    for (int number = 1; number <= static_cast<int>(kCheckBoxCount); ++number) {
        // CheckBox10 is not set from the file: the toggled link copies CheckBox4's new state into
        // it, and the two are equal from the start.
        if (number != 10)
            CheckBox(number)->setChecked(stored.checked[static_cast<std::size_t>(number - 1)]);
    }
    SetWarnings(stored.warnings);
    // Called here because setCurrentIndex from code emits no activated signal, so the previews
    // would keep the old colours.
    ColorBox1Change();
}

void TVennickMainGUI::BitBtn1Click()
{
    // Both texts are read before either is written, otherwise Host's text would be lost;
    // setEditText emits no textEdited, so the IRC example is not redrawn.
    const QString hostText = Host->currentText();
    const QString clientText = Client->currentText();
    Host->setEditText(clientText);
    Client->setEditText(hostText);
}

void TVennickMainGUI::CheckBox4Click()
{
    // Setting a box to the state it already has emits no toggled, so the pair stops after one
    // step.
    CheckBox10->setChecked(CheckBox4->isChecked());
}

void TVennickMainGUI::CheckBox10Click()
{
    CheckBox4->setChecked(CheckBox10->isChecked());
}

void TVennickMainGUI::Label1Click()
{
    platform::ShellOpen(platform::settings::Get("BotHomePageUrl"));
}

void TVennickMainGUI::Label12Click()
{
    // The same page as Label1Click.
    platform::ShellOpen(platform::settings::Get("BotHomePageUrl"));
}

void TVennickMainGUI::Label5Click()
{
    platform::ShellOpen(platform::settings::Get("ControllerSiteUrl"));
}

void TVennickMainGUI::Label8Click()
{
    // Label8 opens the suite address with an empty page path.
    platform::ShellOpen(common::SuiteWebUrl(""));
}

void TVennickMainGUI::StaticText17Click()
{
    platform::ShellOpen(common::SuiteWebUrl(kResultsPagePath));
}

void TVennickMainGUI::Button4Click()
{
    // Runs with the client's default time-outs, which the start-up lookup restored.
    const common::ExternalIpLookup lookup = common::LookupExternalIP(IdHTTP1);
    if (!lookup.ip) {
        platform::forms::ShowMessage(this, kNotPossible);
        return;
    }
    // Kept even if the clipboard step then fails, so "Start Bot" still sends it.
    externalIp_ = *lookup.ip;
    QClipboard* clipboard = QGuiApplication::clipboard();
    if (!clipboard) {
        platform::forms::ShowMessage(this, kNotPossible);
        return;
    }
    clipboard->setText(FromText(externalIp_));
    platform::forms::ShowMessage(this, externalIp_);
}

void TVennickMainGUI::Button2Click()
{
    // Also the last step of Save, which reloads the form from what was written.
    ReadSettings(Reading::Load);
}

void TVennickMainGUI::Button3Click()
{
    SettingsToSave settings;
    for (std::size_t index = 0; index < kColorBoxCount; ++index)
        settings.colors[index] = ColorBox(index)->currentIndex();
    for (std::size_t index = 0; index < kHistoryBoxCount; ++index) {
        const QComboBox* box = HistoryBox(index);
        HistoryState& state = settings.histories[index];
        // The edit text need not be among the entries, since typing never adds to the list.
        state.text = Text(box);
        for (int entry = 0; entry < box->count(); ++entry)
            state.entries.push_back(box->itemText(entry).toStdString());
    }
    settings.templateName = templateName_;
    for (int number = 1; number <= static_cast<int>(kCheckBoxCount); ++number)
        settings.checked[static_cast<std::size_t>(number - 1)] = CheckBox(number)->isChecked();
    settings.warnings = Warnings();
    // A failed write keeps the form as typed: reading the unchanged file back
    // would replace the user's edits without a word.
    const std::filesystem::path file = SettingsPath();
    if (const std::error_code error = WriteSettingsFile(file, settings)) {
        ShowSettingsFileError("Settings not saved.", "written", error);
        return;
    }
    // After a good write the form is reloaded from the file, so it shows what was stored.
    Button2Click();
}

void TVennickMainGUI::Button5Click()
{
    // The dialog starts in the current folder, and once a file has been
    // chosen, at that file (the dialog selects a file named in its folder).
    const std::string start = templateDialogFile_.empty() ? "." : templateDialogFile_;
    const auto chosen = platform::forms::ChooseFileToOpen(this, { "", start, "Vennick Templates (*.tpl)", ".tpl" });
    if (!chosen)
        return;
    // The whole path is kept for the next dialog; only the file name becomes the template.
    templateDialogFile_ = chosen->string();
    // A file name may hold a line break, which the settings file cannot.
    templateName_ = FirstLine(chosen->filename().string());
    Template->setText(FromText(templateName_));
}

void TVennickMainGUI::ColorBox1Change()
{
    // Row r takes its foreground from ColorBox(2r) and its background from ColorBox(2r + 1): row 1
    // (Host) uses ColorBox3 and ColorBox4.
    QTextEdit* const previews[] = { RichEdit1, RichEdit2, RichEdit3 };
    for (QTextEdit* preview : previews)
        preview->clear();
    for (std::size_t row = 0; row < 3; ++row) {
        QPalette colours = previews[row]->palette();
        const int foreground = ColorBox(2 * row)->currentIndex();
        // An index outside the table, such as -1 with nothing selected, leaves that palette colour
        // as it was.
        if (foreground >= 0 && foreground < static_cast<int>(kIrcColorCount))
            colours.setColor(QPalette::Text, TableColor(foreground));
        const int background = ColorBox(2 * row + 1)->currentIndex();
        if (background >= 0 && background < static_cast<int>(kIrcColorCount))
            colours.setColor(QPalette::Base, TableColor(background));
        previews[row]->setPalette(colours);
        previews[row]->setPlainText(kPreviewLines[row]);
    }
}

void TVennickMainGUI::ServerChange()
{
    RichEdit4->clear();
    QPalette colours = RichEdit4->palette();
    // The IRC example is always red on black, whatever the colour boxes say.
    colours.setColor(QPalette::Text, QColor(255, 0, 0));
    colours.setColor(QPalette::Base, QColor(0, 0, 0));
    RichEdit4->setPalette(colours);
    const IrcExampleTexts texts { Text(Channel), Text(Botnick), Text(Host), Text(Client), Text(Spieltyp) };
    // Each redraw takes the current local time.
    const auto lines = IrcExampleLines(texts, platform::LongTimeText(platform::LocalTime()));
    RichEdit4->setPlainText(FromText(lines[0] + "\n" + lines[1]));
}

void TVennickMainGUI::Button1Click()
{
    BotStartFields fields;
    fields.channel = Text(Channel);
    fields.botnick = Text(Botnick);
    fields.server = Text(Server);
    fields.host = Text(Host);
    fields.client = Text(Client);
    fields.spieltyp = Text(Spieltyp);

    std::array<std::int32_t, kColorBoxCount> colors {};
    for (std::size_t index = 0; index < kColorBoxCount; ++index) {
        const QComboBox* box = ColorBox(index);
        // An item's data is the ColorValue that FillColorBoxes stored; with nothing selected,
        // kNoSelectionColor goes in instead.
        colors[index] = box->currentIndex() >= 0 ? box->currentData().toInt() : kNoSelectionColor;
    }
    // The six values feed the three colour pairs read just below.
    ircColorCode_.Update(colors);
    fields.colorPairs = { ircColorCode_.GeneralPair(), ircColorCode_.HostPair(), ircColorCode_.ClientPair() };

    for (int number = 1; number <= static_cast<int>(kCheckBoxCount); ++number)
        fields.checked[static_cast<std::size_t>(number - 1)] = CheckBox(number)->isChecked();
    fields.warnings = Warnings();
    fields.bindsHost = RadioButton1->isChecked();
    fields.bindsClient = RadioButton2->isChecked();
    // Host and client go in as typed; DemoFileName replaces the characters a file name cannot
    // hold.
    fields.demoFileName = DemoFileName(fields.host, fields.client, DemoTimePart(LocalDateTimeText()));

    if (auto league = LeagueTemplateFor(fields.channel))
        templateName_ = *league;
    fields.templateName = templateName_;

    // Pumps window messages while it waits: a second press may run here.
    fields.internetTime = common::GetInternetTime(NMDayTime1);
    // Empty when no lookup has succeeded; IpForBot lets only a real address through.
    fields.externalIp = externalIp_;
    fields.connection = keptValues_.Decode();
    const std::string commandLine = BotCommandLine(fields);

    // Only a warning: the bot is still started with this nickname.
    if (IsErroneousNickname(fields.botnick))
        platform::forms::ShowMessage(this, "Erroneous Nickname.");

    // A missing bot folder leaves the current folder as it is.
    std::error_code ignored;
    // Changed before the start so that the bot program is looked up in its own folder first; the
    // change stays for the rest of the run.
    std::filesystem::current_path(programFolder_ / kBotFolder, ignored);
    // A Windows bot's answer comes from the event loop, so the window goes
    // on answering while Wine works; it is taken and not looked at.
    StartBotProgram(commandLine, [this](platform::wine::PendingStart start) {
        platform::forms::WhenAnswered(this, std::move(start), [](int) {});
    });
}

} // namespace botpanel
