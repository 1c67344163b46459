// The panel's window: its three pages, the buttons along the bottom, and
// which handler each control's event runs.
#include "botpanel/artwork.h"
#include "botpanel/guimain.h"
#include "botpanel/irc_colors.h"
#include "botpanel/link_label.h"
#include "botpanel/single_line_field.h"
#include "platform/settings.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QCompleter>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QTextEdit>
#include <QToolButton>

namespace botpanel {
namespace {

// The window's fixed client size; the notebook fills it less an 8-pixel margin on each side, 505
// by 288 at (8, 8).
constexpr int kClientWidth = 521;
constexpr int kClientHeight = 304;
constexpr int kMargin = 8;

// Sets the object name and an absolute geometry, then hands back the same pointer with its own
// type, so callers can keep using the result.
template <typename Widget> Widget* Named(Widget* widget, const char* name, int left, int top, int width, int height)
{
    widget->setObjectName(name);
    widget->setGeometry(left, top, width, height);
    return widget;
}

QLabel* NewText(QWidget* parent, const char* name, const char* text, int left, int top, int width, bool bold = false)
{
    // Every text label is 16 pixels high; only the width varies.
    auto* label = Named(new QLabel(text, parent), name, left, top, width, 16);
    if (bold) {
        QFont font = label->font();
        font.setBold(true);
        label->setFont(font);
    }
    return label;
}

// A combo box with a single-line edit field whose drop-down list only the
// settings reader fills: typing changes the text, never the list.
QComboBox* NewHistoryBox(QWidget* parent, const char* name, const char* label, const QString& text, int top)
{
    // The label sits 3 pixels below its box's top so that their texts line up, and is named
    // "Label_" plus the box's name, as in "Label_Server".
    NewText(parent, nullptr, label, 8, top + 3, 66, true)->setObjectName(QString("Label_") + name);
    // Every history box has x 76 and width 150; the callers space them 30 pixels apart.
    auto* box = Named(new QComboBox(parent), name, 76, top, 150, 22);
    box->setEditable(true);
    box->setInsertPolicy(QComboBox::NoInsert);
    box->setValidator(new SingleLineValidator(box));
    // Enter would otherwise replace a typed text by an entry that differs
    // only in case, and the history tells such texts apart.
    if (QCompleter* completer = box->completer())
        completer->setCaseSensitivity(Qt::CaseSensitive);
    // The starting text goes only into the edit field; the list stays empty until settings are
    // read.
    box->setEditText(text);
    return box;
}

QComboBox* NewColorBox(QWidget* parent, const char* name, int left, int top)
{
    // 100 by 22 pixels; the items come later from FillColorBoxes.
    return Named(new QComboBox(parent), name, left, top, 100, 22);
}

// Preview fields show text the user can neither edit nor focus; they stay
// enabled so that their colours are drawn as set, not greyed.
QTextEdit* NewPreview(QWidget* parent, const char* name, int left, int top, int width, int height)
{
    auto* edit = Named(new QTextEdit(parent), name, left, top, width, height);
    edit->setReadOnly(true);
    edit->setFocusPolicy(Qt::NoFocus);
    edit->setTextInteractionFlags(Qt::NoTextInteraction);
    // With scroll bars off, the whole fixed area shows the coloured text.
    edit->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    edit->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // Bold in every preview, the IRC example too.
    QFont font = edit->font();
    font.setBold(true);
    edit->setFont(font);
    return edit;
}

QCheckBox* NewCheckBox(
    QWidget* parent, const char* name, const char* caption, int left, int top, bool checked, bool enabled = true)
{
    // Every check box is 88 by 17 pixels, and 88 is the column step of the grid on the Bot page.
    auto* box = Named(new QCheckBox(caption, parent), name, left, top, 88, 17);
    box->setChecked(checked);
    // A disabled box keeps its state, which still goes into saves and into the command line.
    box->setEnabled(enabled);
    return box;
}

QIcon Swatch(const IrcColor& color)
{
    // A 14-pixel square of the colour; drawRect(0, 0, 13, 13) with a one-pixel pen draws its
    // outermost ring of pixels black as a frame.
    QPixmap swatch(14, 14);
    swatch.fill(QColor(color.red, color.green, color.blue));
    QPainter frame(&swatch);
    frame.setPen(Qt::black);
    frame.drawRect(0, 0, 13, 13);
    return QIcon(swatch);
}

} // namespace

void TVennickMainGUI::BuildComponents()
{
    setObjectName("VennickMainGUI");
    setWindowTitle(kPanelCaption);
    // The whole window uses this 8-point font; children inherit it unless they set their own.
    QFont formFont("MS Sans Serif");
    formFont.setPointSize(8);
    setFont(formFont);
    QPalette sky = palette();
    // The light blue shows because autoFillBackground paints the Window role.
    sky.setColor(QPalette::Window, QColor(166, 202, 240));
    setPalette(sky);
    setAutoFillBackground(true);
    // Fixed size: every control has an absolute position, and nothing is laid out again.
    setFixedSize(kClientWidth, kClientHeight);

    TabbedNotebook1 = Named(new QTabWidget(this), "TabbedNotebook1", kMargin, kMargin, kClientWidth - 2 * kMargin,
        kClientHeight - 2 * kMargin);
    // The pages are created without a parent; addTab makes the notebook their owner.
    auto* ircPage = new QWidget;
    auto* botPage = new QWidget;
    auto* infoPage = new QWidget;
    TabbedNotebook1->addTab(ircPage, "IRC Settings");
    TabbedNotebook1->addTab(botPage, "Bot Settings");
    TabbedNotebook1->addTab(infoPage, "Info");
    BuildIrcPage(ircPage);
    BuildBotPage(botPage);
    BuildInfoPage(infoPage);
    // Built last on the window itself: as later siblings, its controls stack above the notebook,
    // whose area they share from y 262 down.
    BuildBottomRow(this);
}

void TVennickMainGUI::BuildIrcPage(QWidget* page)
{
    Server
        = NewHistoryBox(page, "Server", "Server", QString::fromStdString(platform::settings::Get("IrcNetworkHost")), 8);
    Channel = NewHistoryBox(page, "Channel", "Channel", "#", 38);
    Botnick = NewHistoryBox(page, "Botnick", "Botnick", "Botnick", 68);
    Host = NewHistoryBox(page, "Host", "Host", "Host", 98);
    Client = NewHistoryBox(page, "Client", "Client", "Client", 128);
    Spieltyp = NewHistoryBox(page, "Spieltyp", "Gametype", "Spieltyp", 158);

    // The swap button sits between the Host row (top 98) and the Client row (top 128).
    BitBtn1 = Named(new QToolButton(page), "BitBtn1", 230, 111, 25, 25);
    BitBtn1->setIcon(DrawSwapGlyph());

    // The binds buttons line up with the Host and Client rows; RadioButton1 starts checked, so
    // binds follow the host by default.
    RadioButton1 = Named(new QRadioButton(page), "RadioButton1", 262, 101, 17, 17);
    RadioButton2 = Named(new QRadioButton(page), "RadioButton2", 262, 131, 17, 17);
    RadioButton1->setChecked(true);
    // Owned by the window and never stored; as an exclusive group it keeps exactly one of the two
    // checked from here on.
    auto* bindsGroup = new QButtonGroup(this);
    bindsGroup->addButton(RadioButton1);
    bindsGroup->addButton(RadioButton2);
    StaticText14 = NewText(page, "StaticText14", "Used for Binds.", 282, 101, 200);
    StaticText15 = NewText(page, "StaticText15", "Set to Host or Client.", 282, 131, 200);

    StaticText16 = NewText(page, "StaticText16", "IRC Example", 262, 8, 200, true);
    // The IRC example that ServerChange rewrites.
    RichEdit4 = NewPreview(page, "RichEdit4", 262, 26, 230, 66);

    StaticText17 = Named(new LinkLabel("online results", page, 12), "StaticText17", 300, 160, 180, 24);

    // Picking from the list and typing both redraw the IRC example; setEditText from code triggers
    // neither.
    for (QComboBox* box : { Server, Channel, Botnick, Host, Client, Spieltyp }) {
        connect(box, &QComboBox::activated, this, &TVennickMainGUI::ServerChange);
        connect(box->lineEdit(), &QLineEdit::textEdited, this, &TVennickMainGUI::ServerChange);
    }
    connect(BitBtn1, &QToolButton::clicked, this, &TVennickMainGUI::BitBtn1Click);
    connect(StaticText17, &LinkLabel::clicked, this, &TVennickMainGUI::StaticText17Click);
}

void TVennickMainGUI::BuildBotPage(QWidget* page)
{
    NewText(page, "LabelForeground", "Foreground", 70, 4, 100, true);
    NewText(page, "LabelBackground", "Background", 176, 4, 100, true);
    NewText(page, "LabelPreview", "Preview", 284, 4, 100, true);
    const char* rows[] = { "General", "Host", "Client" };
    const char* boxNames[] = { "ColorBox1", "ColorBox2", "ColorBox3", "ColorBox4", "ColorBox5", "ColorBox6" };
    const char* previewNames[] = { "RichEdit1", "RichEdit2", "RichEdit3" };
    QComboBox* boxes[6] = {};
    QTextEdit* previews[3] = {};
    for (int row = 0; row < 3; ++row) {
        // Rows start at 22, 52 and 82, each with a foreground at x 70, a background at x 176 and a
        // preview at x 284.
        const int top = 22 + 30 * row;
        // The row labels are named "LabelRowGeneral", "LabelRowHost" and "LabelRowClient".
        NewText(page, nullptr, rows[row], 8, top + 3, 60, true)->setObjectName(QString("LabelRow") + rows[row]);
        boxes[2 * row] = NewColorBox(page, boxNames[2 * row], 70, top);
        boxes[2 * row + 1] = NewColorBox(page, boxNames[2 * row + 1], 176, top);
        previews[row] = NewPreview(page, previewNames[row], 284, top - 1, 208, 25);
    }
    // The boxes were built in the same foreground-background order that ColorBox(index) returns
    // them in.
    ColorBox1 = boxes[0];
    ColorBox2 = boxes[1];
    ColorBox3 = boxes[2];
    ColorBox4 = boxes[3];
    ColorBox5 = boxes[4];
    ColorBox6 = boxes[5];
    RichEdit1 = previews[0];
    RichEdit2 = previews[1];
    RichEdit3 = previews[2];

    // A grid of four columns 88 pixels apart and rows 22 apart; Goals, Demo, Cards and Screens are
    // disabled, so only ReadSettings changes their states.
    CheckBox1 = NewCheckBox(page, "CheckBox1", "Goals", 8, 118, true, false);
    CheckBox2 = NewCheckBox(page, "CheckBox2", "Shots", 96, 118, true);
    CheckBox3 = NewCheckBox(page, "CheckBox3", "Corners", 184, 118, true);
    CheckBox4 = NewCheckBox(page, "CheckBox4", "Fouls", 272, 118, true);
    CheckBox5 = NewCheckBox(page, "CheckBox5", "Crosses", 8, 140, true);
    CheckBox6 = NewCheckBox(page, "CheckBox6", "Offsides", 96, 140, true);
    CheckBox7 = NewCheckBox(page, "CheckBox7", "Demo", 184, 140, false, false);
    CheckBox8 = NewCheckBox(page, "CheckBox8", "Cards", 272, 140, true, false);
    CheckBox9 = NewCheckBox(page, "CheckBox9", "IRC", 8, 162, true);
    // Freekicks is the partner box that follows Fouls through the toggled links below.
    CheckBox10 = NewCheckBox(page, "CheckBox10", "Freekicks", 96, 162, true);
    CheckBox11 = NewCheckBox(page, "CheckBox11", "Screens", 184, 162, false, false);
    CheckBox12 = NewCheckBox(page, "CheckBox12", "Binds", 272, 162, true);

    NewText(page, "LabelWarnings", "Warnings:", 380, 112, 100, true);
    RadioButton3 = Named(new QRadioButton("visual", page), "RadioButton3", 380, 130, 100, 17);
    RadioButton4 = Named(new QRadioButton("audible", page), "RadioButton4", 380, 148, 100, 17);
    RadioButton5 = Named(new QRadioButton("off", page), "RadioButton5", 380, 166, 100, 17);
    // Audible is the default warning until settings are read.
    RadioButton4->setChecked(true);
    // Kept as a member because SetWarnings lifts its exclusivity while loading.
    warningGroup_ = new QButtonGroup(this);
    warningGroup_->addButton(RadioButton3);
    warningGroup_->addButton(RadioButton4);
    warningGroup_->addButton(RadioButton5);

    // Any of the six boxes redraws all three previews.
    for (QComboBox* box : boxes)
        connect(box, &QComboBox::activated, this, &TVennickMainGUI::ColorBox1Change);
    // A change of state, by a click or by the settings reader, reaches the
    // partner; setting the state it already has changes nothing further.
    connect(CheckBox4, &QCheckBox::toggled, this, &TVennickMainGUI::CheckBox4Click);
    connect(CheckBox10, &QCheckBox::toggled, this, &TVennickMainGUI::CheckBox10Click);
}

void TVennickMainGUI::BuildInfoPage(QWidget* page)
{
    Image1 = Named(new QLabel(page), "Image1", 210, 4, 281, 57);
    // The logo is drawn at the label's own size.
    Image1->setPixmap(DrawLogo(QSize(281, 57)));

    // The bot home page is read once, for both Label1 and Label12.
    const QString home = QString::fromStdString(platform::settings::Get("BotHomePageUrl"));
    Label1 = Named(new LinkLabel(home, page, 12), "Label1", 8, 66, 480, 22);
    Label2 = NewText(page, "Label2", "Thanks to:", 8, 94, 200, true);
    Label3 = NewText(page, "Label3", "Everybody who tested the bot in its beta rounds", 8, 112, 480);
    Label4 = NewText(page, "Label4", "The league controllers at", 8, 128, 210);
    Label5 = Named(new LinkLabel(QString::fromStdString(platform::settings::Get("ControllerSiteUrl")), page, 8),
        "Label5", 220, 128, 270, 16);
    Label7 = NewText(page, "Label7", "The Harbinet07 team at", 8, 144, 210);
    // Label8's text is the configured suite host.
    Label8 = Named(new LinkLabel(QString::fromStdString(platform::settings::Get("SuiteWebHost")), page, 8), "Label8",
        220, 144, 270, 16);
    Label10 = NewText(page, "Label10", "Every player who reports matches at", 8, 160, 210);
    Label12 = Named(new LinkLabel(home, page, 8), "Label12", 220, 160, 270, 16);
    Label6 = NewText(page, "Label6", "all people supporting my work by clicking on banners", 8, 182, 480);
    Label9 = NewText(page, "Label9", "and everybody I forgot to mention here, for this I am sorry.", 8, 198, 480);

    // Each link runs the handler that opens its page; Label1 and Label12 open the same one.
    connect(Label1, &LinkLabel::clicked, this, &TVennickMainGUI::Label1Click);
    connect(Label5, &LinkLabel::clicked, this, &TVennickMainGUI::Label5Click);
    connect(Label8, &LinkLabel::clicked, this, &TVennickMainGUI::Label8Click);
    connect(Label12, &LinkLabel::clicked, this, &TVennickMainGUI::Label12Click);
}

void TVennickMainGUI::BuildBottomRow(QWidget* client)
{
    Button1 = Named(new QPushButton("Start Bot", client), "Button1", 18, 262, 75, 25);
    Button4 = Named(new QPushButton("IP", client), "Button4", 98, 262, 25, 25);
    Button5 = Named(new QPushButton("Load Tpl", client), "Button5", 128, 262, 60, 25);
    // Shows "unknown" until a template name is read or chosen.
    Template = NewText(client, "Template", "unknown", 194, 266, 150, true);
    // The template's name comes from a file name or the settings file.
    Template->setTextFormat(Qt::PlainText);
    // The "Settings" caption sits above the Save and Load buttons.
    StaticText13 = NewText(client, "StaticText13", "Settings", 352, 246, 120, true);
    Button3 = Named(new QPushButton("Save", client), "Button3", 352, 262, 70, 25);
    Button2 = Named(new QPushButton("Load", client), "Button2", 426, 262, 70, 25);

    connect(Button1, &QPushButton::clicked, this, &TVennickMainGUI::Button1Click);
    connect(Button2, &QPushButton::clicked, this, &TVennickMainGUI::Button2Click);
    connect(Button3, &QPushButton::clicked, this, &TVennickMainGUI::Button3Click);
    connect(Button4, &QPushButton::clicked, this, &TVennickMainGUI::Button4Click);
    connect(Button5, &QPushButton::clicked, this, &TVennickMainGUI::Button5Click);
}

void TVennickMainGUI::FillColorBoxes()
{
    for (std::size_t index = 0; index < kColorBoxCount; ++index) {
        QComboBox* box = ColorBox(index);
        // Cleared first, so a second fill does not double the items.
        box->clear();
        // The items follow the table's order, so an item's index is its table position, which
        // ColorBox1Change hands to TableColor; the item's data is ColorValue, which Button1Click
        // reads.
        for (const IrcColor& color : IrcColorTable())
            box->addItem(Swatch(color), QString::fromUtf8(color.text.data(), static_cast<qsizetype>(color.text.size())),
                QVariant(ColorValue(color)));
    }
}

} // namespace botpanel
