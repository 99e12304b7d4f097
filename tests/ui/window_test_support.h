#pragma once
// Small helpers shared by the window tests.

#include "ui/entry_table_model.h"

#include <QFile>
#include <QString>

#include <gtest/gtest.h>

#include <string_view>

namespace tolvex::test {

inline void write_file(const QString& path, std::string_view text)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly)) << path.toStdString();
    f.write(text.data(), static_cast<qint64>(text.size()));
}

// The text of a table cell as shown, by column id ("neu", "x_neu", ...).
inline QString cell(const EntryTableModel* model, int row, const char* column)
{
    return model->cell_text(row, model->column_of(column));
}

} // namespace tolvex::test
