#pragma once
// The help window: the program's keys and usage in six sections, a "Close"
// button and a scrollbar. Not modal; each one deletes itself when closed.

#include <QWidget>

#include <vector>

class QScrollArea;
class QScrollBar;
class QPushButton;

namespace tolvex {

// One line of the help: a key and its description. A row with an empty key
// continues the description of the row above.
struct HelpRow {
    const char* key;
    const char* description;
};

struct HelpSection {
    const char* heading;
    std::vector<HelpRow> rows;
};

// The whole help content, in order.
const std::vector<HelpSection>& help_sections();

class HelpWindow : public QWidget {
    Q_OBJECT
public:
    static constexpr int WIDTH = 600;
    static constexpr int HEIGHT = 620;

    // A window of its own over `parent`, fixed in size.
    explicit HelpWindow(QWidget* parent);

    QScrollArea* body = nullptr;
    QScrollBar* scrollbar = nullptr;
    QPushButton* close_button = nullptr;
};

} // namespace tolvex
