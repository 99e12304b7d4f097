#include "ui/entry_tab.h"

#include "ui/theme.h"
#include "ui/entry_table_model.h"
#include "ui/entry_table_view.h"
#include "ui/scrollbar_coupling.h"

#include <QHBoxLayout>
#include <QScrollBar>
#include <QVBoxLayout>
#include <QWidget>

namespace tolvex {

namespace {

void fill_background(QWidget* w, const char* color)
{
    QPalette pal = w->palette();
    pal.setColor(QPalette::Window, theme::color(color));
    w->setPalette(pal);
    w->setAutoFillBackground(true);
}

} // namespace

EntryTabParts build_entry_tab(EntryTableModel* model, QWidget* parent)
{
    EntryTabParts parts;

    parts.tab = new QWidget(parent);
    fill_background(parts.tab, theme::BG_DARK);
    auto* tab_layout = new QVBoxLayout(parts.tab);
    tab_layout->setContentsMargins(0, 0, 0, 0);
    tab_layout->setSpacing(0);

    // The search bar lands here; hidden until it is opened.
    parts.search_slot = new QWidget(parts.tab);
    auto* search_layout = new QVBoxLayout(parts.search_slot);
    search_layout->setContentsMargins(0, 0, 0, 0);
    search_layout->setSpacing(0);
    parts.search_slot->hide();
    tab_layout->addWidget(parts.search_slot);

    parts.main = new QWidget(parts.tab);
    fill_background(parts.main, theme::BG_DARK);
    tab_layout->addWidget(parts.main, 1);
    auto* main_layout = new QHBoxLayout(parts.main);
    main_layout->setContentsMargins(0, 0, 0, 0);
    main_layout->setSpacing(0);

    // Table and its scrollbar: 6 left, none right, 6 above and below.
    auto* table_layout = new QHBoxLayout;
    table_layout->setContentsMargins(6, 6, 0, 6);
    table_layout->setSpacing(0);
    main_layout->addLayout(table_layout, 1);

    parts.table = new EntryTableView(parts.main);
    parts.table->setModel(model);
    parts.table->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    parts.table->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    table_layout->addWidget(parts.table, 1);

    parts.scrollbar = new QScrollBar(Qt::Vertical, parts.main);
    table_layout->addWidget(parts.scrollbar);
    couple_scrollbars(parts.scrollbar, parts.table->verticalScrollBar());

    // The detail panel lands here, as wide as it needs.
    parts.detail_slot = new QWidget(parts.main);
    auto* detail_layout = new QVBoxLayout(parts.detail_slot);
    detail_layout->setContentsMargins(0, 0, 0, 0);
    detail_layout->setSpacing(0);
    parts.detail_slot->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Expanding);
    main_layout->addWidget(parts.detail_slot);

    return parts;
}

} // namespace tolvex
