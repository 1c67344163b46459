#pragma once

#include <QLabel>

namespace botpanel {

// A text that works as a web link: navy, bold, underlined, and a click
// anywhere on it reports clicked().
class LinkLabel : public QLabel {
    Q_OBJECT

public:
    LinkLabel(const QString& text, QWidget* parent, int pointSize);

Q_SIGNALS:
    void clicked();

protected:
    void mouseReleaseEvent(QMouseEvent* event) override;
};

} // namespace botpanel
