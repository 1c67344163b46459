// The monitor's two windows started as the program starts them, with a user
// played by the test: types the Match-ID and the opponent's IP, presses
// "Start monitoring" and, when asked, presses "Close tool" once a given file
// appears.
// Usage: monitor_run_driver MATCH-ID OPPONENT-IP [CLOSE-WHEN-FILE]
// Prints "started" once the run is on, and every box it answers.
#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <cstdio>
#include <filesystem>
#include <string>

#include "lagmonitor/unit1.h"
#include "lagmonitor/unit2.h"
#include "platform/forms/message_box.h"
#include "platform/message_pump.h"

int main(int argc, char** argv)
{
    if (argc < 3)
        return 64;
    const QString match_id = QString::fromLocal8Bit(argv[1]);
    const QString opponent = QString::fromLocal8Bit(argv[2]);
    const std::string close_when = argc > 3 ? argv[3] : "";

    platform::forms::SetBoxHandler([](const platform::forms::BoxRequest& box) {
        std::printf("box: %s\n", box.text.c_str());
        std::fflush(stdout);
        return platform::forms::BoxAnswer::Ok;
    });
    QApplication application(argc, argv);
    platform::SetMessagePump([] { QCoreApplication::processEvents(); });
    int result = 0;
    {
        lagmonitor::TForm1 form1;
        lagmonitor::TForm2 form2(&form1);
        form1.SetUpdateNotice(&form2);
        form1.show();
        QTimer::singleShot(0, &form1, [&] {
            QTest::keyClicks(form1.Edit3, match_id);
            form1.Edit2->selectAll();
            QTest::keyClicks(form1.Edit2, opponent);
            if (!form1.Button1->isEnabled()) {
                std::printf("start disabled\n");
                std::fflush(stdout);
                QCoreApplication::exit(2);
                return;
            }
            QTest::mouseClick(form1.Button1, Qt::LeftButton);
            std::printf("started: %s\n", form1.Label4->text().toLocal8Bit().constData());
            std::fflush(stdout);
            if (close_when.empty())
                return;
            auto* watch = new QTimer(&form1);
            QObject::connect(watch, &QTimer::timeout, &form1, [&, watch] {
                if (!std::filesystem::exists(close_when))
                    return;
                watch->stop();
                QTest::mouseClick(form1.Button4, Qt::LeftButton);
            });
            watch->start(100);
        });
        result = QApplication::exec();
    }
    platform::SetMessagePump({});
    return result;
}
