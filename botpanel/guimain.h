#pragma once

#include "botpanel/irc_colors.h"
#include "botpanel/kept_values.h"
#include "botpanel/panel_settings.h"
#include "platform/daytime_client.h"
#include "platform/http_client.h"

#include <QWidget>

#include <filesystem>
#include <string>

class QCheckBox;
class QComboBox;
class QButtonGroup;
class QLabel;
class QPushButton;
class QRadioButton;
class QTabWidget;
class QTextEdit;
class QToolButton;

namespace botpanel {

class LinkLabel;

// The caption by which other programs find the panel.
inline constexpr const char* kPanelCaption = "Vennick GUI by Tarrow";

// The start-up IP lookup blocks the window from showing; it gets this long
// at most, so the window shows promptly when the web host never answers.
// The "IP" button keeps the HTTP client's own, longer time-outs.
inline constexpr long kStartUpLookupMs = 2000;

// The bot control panel: the IRC and bot settings of the outside IRC match
// report bot, their previews, the settings file, and the bot's start.
class TVennickMainGUI : public QWidget {
    Q_OBJECT

public:
    // programFolder holds the settings file, and the bot's folder inside it.
    explicit TVennickMainGUI(std::filesystem::path programFolder, QWidget* parent = nullptr);
    ~TVennickMainGUI() override;

    QTabWidget* TabbedNotebook1 = nullptr;

    // "IRC Settings"
    QComboBox* Server = nullptr;
    QComboBox* Channel = nullptr;
    QComboBox* Botnick = nullptr;
    QComboBox* Host = nullptr;
    QComboBox* Client = nullptr;
    QComboBox* Spieltyp = nullptr;
    QToolButton* BitBtn1 = nullptr;
    QRadioButton* RadioButton1 = nullptr;
    QRadioButton* RadioButton2 = nullptr;
    QLabel* StaticText14 = nullptr;
    QLabel* StaticText15 = nullptr;
    QLabel* StaticText16 = nullptr;
    QTextEdit* RichEdit4 = nullptr;
    LinkLabel* StaticText17 = nullptr;

    // "Bot Settings"
    QComboBox* ColorBox1 = nullptr;
    QComboBox* ColorBox2 = nullptr;
    QComboBox* ColorBox3 = nullptr;
    QComboBox* ColorBox4 = nullptr;
    QComboBox* ColorBox5 = nullptr;
    QComboBox* ColorBox6 = nullptr;
    QTextEdit* RichEdit1 = nullptr;
    QTextEdit* RichEdit2 = nullptr;
    QTextEdit* RichEdit3 = nullptr;
    QCheckBox* CheckBox1 = nullptr;
    QCheckBox* CheckBox2 = nullptr;
    QCheckBox* CheckBox3 = nullptr;
    QCheckBox* CheckBox4 = nullptr;
    QCheckBox* CheckBox5 = nullptr;
    QCheckBox* CheckBox6 = nullptr;
    QCheckBox* CheckBox7 = nullptr;
    QCheckBox* CheckBox8 = nullptr;
    QCheckBox* CheckBox9 = nullptr;
    QCheckBox* CheckBox10 = nullptr;
    QCheckBox* CheckBox11 = nullptr;
    QCheckBox* CheckBox12 = nullptr;
    QRadioButton* RadioButton3 = nullptr;
    QRadioButton* RadioButton4 = nullptr;
    QRadioButton* RadioButton5 = nullptr;

    // "Info"
    QLabel* Image1 = nullptr;
    LinkLabel* Label1 = nullptr;
    QLabel* Label2 = nullptr;
    QLabel* Label3 = nullptr;
    QLabel* Label4 = nullptr;
    LinkLabel* Label5 = nullptr;
    QLabel* Label6 = nullptr;
    QLabel* Label7 = nullptr;
    LinkLabel* Label8 = nullptr;
    QLabel* Label9 = nullptr;
    QLabel* Label10 = nullptr;
    LinkLabel* Label12 = nullptr;

    // Along the bottom.
    QPushButton* Button1 = nullptr;
    QPushButton* Button4 = nullptr;
    QPushButton* Button5 = nullptr;
    QLabel* Template = nullptr;
    QLabel* StaticText13 = nullptr;
    QPushButton* Button3 = nullptr;
    QPushButton* Button2 = nullptr;

    // The HTTP client of the IP lookups and the daytime client of the
    // Internet time.
    platform::HttpClient IdHTTP1;
    platform::DaytimeClient NMDayTime1;

    // The texts the handlers share.
    const std::string& ExternalIP() const { return externalIp_; }
    const std::string& TemplateName() const { return templateName_; }
    const IrcColorCodes& IrcColorCode() const { return ircColorCode_; }

    QComboBox* ColorBox(std::size_t index) const;
    QCheckBox* CheckBox(int number) const;

public Q_SLOTS:
    void BitBtn1Click();
    void CheckBox4Click();
    void CheckBox10Click();
    void Label1Click();
    void Label5Click();
    void Label8Click();
    void Label12Click();
    void StaticText17Click();
    void Button1Click();
    void Button2Click();
    void Button3Click();
    void Button4Click();
    void Button5Click();
    void ColorBox1Change();
    void ServerChange();

private:
    void BuildComponents();
    void BuildIrcPage(QWidget* page);
    void BuildBotPage(QWidget* page);
    void BuildInfoPage(QWidget* page);
    void BuildBottomRow(QWidget* client);
    void LookUpExternalIpAtStartUp();
    void FillColorBoxes();
    void ReadSettings(Reading reading);
    std::filesystem::path SettingsPath() const;
    // An error box with the panel's caption: what failed, and why the settings
    // file could not be read or written.
    void ShowSettingsFileError(const char* what, const char* done, const std::error_code& error);
    QComboBox* HistoryBox(std::size_t index) const;
    void SetWarnings(const std::array<bool, 3>& warnings);
    std::array<bool, 3> Warnings() const;

    std::filesystem::path programFolder_;
    std::string externalIp_;
    std::string templateName_;
    // The template file chosen last in the "Load Tpl" dialog.
    std::string templateDialogFile_;
    IrcColorCodes ircColorCode_;
    KeptValues keptValues_;
    QButtonGroup* warningGroup_ = nullptr;
};

} // namespace botpanel
