/*
 * Builds the read-only file tables and fills them from lists of files or comparisons. Each fill
 * resizes the table to its list and replaces the cells, so one table can be reused. Column 0 holds
 * the relative path, which filterTableRows reads back to decide what to hide. Filling does not
 * reset hidden rows, so a filter has to be applied again after a refill.
 */
#include "desktop/ui/FileTables.h"

#include "desktop/SearchNeedle.h"
#include "desktop/theme/Theme.h"
#include "engine/platform/Platform.h"

#include <QHeaderView>
#include <QTableWidget>

namespace qv::ui {

namespace {

const QString &noValue()
{
    static const QString dash = QStringLiteral("\u2014");
    return dash;
}

QString dateText(const std::optional<QDateTime> &date)
{
    return date ? date->toLocalTime().toString(QStringLiteral("yyyy-MM-dd HH:mm")) : noValue();
}

// Only an absent size gives the dash; a size of 0 is formatted like any other. The item has no
// owner until the caller hands it to setItem.
QTableWidgetItem *sizeItem(const std::optional<qint64> &size)
{
    auto *item = new QTableWidgetItem(size ? platform::formatByteSize(*size) : noValue());
    item->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
    return item;
}

} // namespace

// Needs at least one header, because column 0 is always addressed as the stretching one.
QTableWidget *makeFileTable(const QStringList &headers, QWidget *parent)
{
    auto *table = new QTableWidget(0, int(headers.size()), parent);
    table->setHorizontalHeaderLabels(headers);
    table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    table->setSelectionBehavior(QAbstractItemView::SelectRows);
    table->setAlternatingRowColors(true);
    table->verticalHeader()->hide();
    QHeaderView *header = table->horizontalHeader();
    header->setStretchLastSection(false);
    header->setSectionResizeMode(0, QHeaderView::Stretch);
    for (int column = 1; column < headers.size(); ++column)
        header->setSectionResizeMode(column, QHeaderView::ResizeToContents);
    return table;
}

void fillFileTable(QTableWidget *table, const QList<FileItem> &files)
{
    // Surplus rows from an earlier, longer list are dropped here; setItem deletes the items it
    // replaces in the rest.
    table->setRowCount(int(files.size()));
    const QFont mono = hig::monoFont(-1);
    for (int row = 0; row < files.size(); ++row) {
        const FileItem &file = files.at(row);
        table->setItem(row, 0, new QTableWidgetItem(file.relativePath));
        QTableWidgetItem *size = sizeItem(file.size);
        size->setFont(mono);
        table->setItem(row, 1, size);
        table->setItem(row, 2, new QTableWidgetItem(dateText(file.modificationDate)));
    }
}

// Sets cells only, so the headers given to makeFileTable must suit the layout. A side without a
// file shows the dash.
void fillComparisonTable(QTableWidget *table, const QList<FileComparison> &files, ComparisonLayout layout)
{
    table->setRowCount(int(files.size()));
    for (int row = 0; row < files.size(); ++row) {
        const FileComparison &file = files.at(row);
        table->setItem(row, 0, new QTableWidgetItem(file.relativePath));
        const auto sizeA = file.fileA ? std::optional<qint64>(file.fileA->size) : std::nullopt;
        table->setItem(row, 1, sizeItem(sizeA));
        if (layout == ComparisonLayout::modified) {
            const auto sizeB = file.fileB ? std::optional<qint64>(file.fileB->size) : std::nullopt;
            table->setItem(row, 2, sizeItem(sizeB));
        } else {
            table->setItem(row, 2,
                           new QTableWidgetItem(file.fileA ? dateText(file.fileA->modificationDate) : noValue()));
        }
    }
}

void filterTableRows(QTableWidget *table, const SearchNeedle &needle)
{
    for (int row = 0; row < table->rowCount(); ++row) {
        const QTableWidgetItem *path = table->item(row, 0);
        // A row without a path item counts as not found. Writing the state for every row also
        // brings back those an earlier needle hid.
        const bool hidden = !needle.isEmpty() && (!path || !needle.foundIn(path->text()));
        table->setRowHidden(row, hidden);
    }
}

} // namespace qv::ui
