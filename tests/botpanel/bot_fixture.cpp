#include "bot_fixture.h"

#include <QComboBox>

#include <fstream>
#include <iterator>
#include <regex>

namespace botpanel::testing {

// Walks the line field by field: a quoted field runs to the next double quote and is kept without
// its quotes, a bare field runs to the next blank, and the blanks after either become its
// separator. An opening quote with no closing one ends the walk, and that field is dropped. For "a
// b"  c the values are a b and c, and the separators are two blanks and an empty string.
CommandLineFields SplitFields(const std::string& line)
{
    CommandLineFields fields;
    std::size_t at = 0;
    while (at < line.size()) {
        std::size_t end = 0;
        if (line[at] == '"') {
            end = line.find('"', at + 1);
            if (end == std::string::npos)
                break;
            fields.values.push_back(line.substr(at + 1, end - at - 1));
            ++end;
        } else {
            end = std::min(line.find(' ', at), line.size());
            fields.values.push_back(line.substr(at, end - at));
        }
        const std::size_t next = std::min(line.find_first_not_of(' ', end), line.size());
        fields.separators.push_back(line.substr(end, next - end));
        at = next;
    }
    return fields;
}

std::string WithDemoTimeMarked(const std::string& line)
{
    // Matches an underscore, a time part like 2007.03.14_18.22.05 and the closing .f06d" of the
    // quoted demo name. Only the first match is replaced, so Anna_vs_Ben_2007.03.14_18.22.05.f06d"
    // becomes Anna_vs_Ben_TIME.f06d".
    static const std::regex time(R"(_\d{4}\.\d\d\.\d\d_\d\d\.\d\d\.\d\d\.f06d")");
    std::smatch found;
    if (!std::regex_search(line, found, time))
        return {};
    return found.prefix().str() + "_TIME.f06d\"" + found.suffix().str();
}

std::string ExampleCommandLine(const std::string& internetTime, const std::string& ip)
{
    const std::string banner = "\x02\x03"
                               "1,0::: http://bot-home-page.example/ :: Vennick (Version 1.70) by Tarrow :: Channel "
                               "#Vennick #community-channel.example :: http://community-site.example/ :: "
                               "http://bot-home-page.example/ :::\x0F";
    const std::string insertPrefix
        = "INSERT INTO vennick (host, client, hostgoals, clientgoals, final, speed, level, time, penalties, shots, "
          "corners, offsides, fouls, duelswon, passrate,ip) VALUES('";
    // The line has 36 fields. The flags in fields 9 to 14 and 23 to 26 are all "0" because every
    // switch is on, and fields 17 to 20 are the bare word beta. Fields 12 and 13 are each followed
    // by two blanks. Field 27 takes the given time, 29 the given address and 34 the test password.
    return std::string("\"ircserver\" \"nick ^Robo\" \"Anna\" \"Ben\" \"#league\" \"00,03\" \"00,02\" \"02,00\" "
                       "\"0\" \"0\" \"0\" \"0\"  \"0\"  \"0\" \"Friendly\" \"no Template\" beta beta beta beta "
                       "\"Anna\" \"Anna_vs_Ben_TIME.f06d\" \"0\" \"0\" \"0\" \"0\" \"")
        + internetTime + "\" \"0\" \"" + ip + "\" \"1\" \"" + banner + "\" \"" + kTestDbHost + "\" \"harbinet\" \""
        + kTestPassword + "\" \"vennick07\" \"" + insertPrefix + "\"";
}

// CheckBox7 is unchecked at start-up, so it and CheckBox11 are checked here to have every switch
// on.
void BotStartTest::FillExample(TVennickMainGUI& form)
{
    Fill(form, "ircserver", "Robo", "Anna", "Ben", "#league", "Friendly");
    form.CheckBox7->setChecked(true);
    form.CheckBox11->setChecked(true);
}

void BotStartTest::SetUp()
{
    PanelTest::SetUp();
    botFolder_ = folder_ / "Vennick";
    output_ = folder_ / "bot-runs";
    std::filesystem::create_directories(botFolder_);
    std::filesystem::create_directories(output_);
    std::filesystem::copy_file(BOT_STANDIN_PATH, botFolder_ / "Vennick");
    ::setenv("BOT_STANDIN_OUTPUT", output_.c_str(), 1);
}

void BotStartTest::TearDown()
{
    ::unsetenv("BOT_STANDIN_OUTPUT");
    PanelTest::TearDown();
}

std::vector<BotRun> BotStartTest::WaitForBots(std::size_t count, int timeoutMs) const
{
    std::vector<BotRun> runs;
    auto collect = [&] {
        runs.clear();
        for (const auto& entry : std::filesystem::directory_iterator(output_)) {
            // The bot writes to "<pid>.partial" and renames the file when it is complete, so only
            // whole records are read.
            if (entry.path().extension() == ".partial")
                continue;
            std::ifstream in(entry.path(), std::ios::binary);
            const std::string record((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
            std::vector<std::string> parts;
            for (std::size_t at = 0; at < record.size();) {
                const std::size_t end = record.find('\0', at);
                parts.push_back(record.substr(at, end - at));
                at = end + 1;
            }
            if (parts.size() < 2)
                continue;
            runs.push_back({ parts[0], std::stoll(parts[1]), { parts.begin() + 2, parts.end() } });
        }
        return runs.size() >= count;
    };
    // After WaitUntil, one more pass reads the folder as it stands now, whatever the wait ended
    // with. Callers check the size themselves, which can be below count after a timeout.
    WaitUntil(collect, timeoutMs);
    collect();
    return runs;
}

void BotStartTest::Fill(TVennickMainGUI& form, const char* server, const char* botnick, const char* host,
    const char* client, const char* channel, const char* spieltyp)
{
    form.Server->setEditText(QString::fromUtf8(server));
    form.Botnick->setEditText(QString::fromUtf8(botnick));
    form.Host->setEditText(QString::fromUtf8(host));
    form.Client->setEditText(QString::fromUtf8(client));
    form.Channel->setEditText(QString::fromUtf8(channel));
    form.Spieltyp->setEditText(QString::fromUtf8(spieltyp));
}

} // namespace botpanel::testing
