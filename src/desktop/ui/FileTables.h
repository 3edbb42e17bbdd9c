#pragma once

#include "engine/types/AnalysisTypes.h"

#include <QList>
#include <QStringList>

class QTableWidget;
class QWidget;

namespace qv {
class SearchNeedle;
}

namespace qv::ui {

/// The file tables of the pair detail view: read-only, whole rows, the
/// relative path stretching and the other columns sized to their contents.
QTableWidget *makeFileTable(const QStringList &headers, QWidget *parent);

/// Relative path, size, modification date (local time).
void fillFileTable(QTableWidget *table, const QList<FileItem> &files);

enum class ComparisonLayout {
    /// Relative path, size of A, size of B.
    modified,
    /// Relative path, size of A, modification date of A.
    identical,
};

void fillComparisonTable(QTableWidget *table, const QList<FileComparison> &files, ComparisonLayout layout);

/// Hides the rows whose relative path the needle is not found in; an empty
/// needle shows every row.
void filterTableRows(QTableWidget *table, const SearchNeedle &needle);

} // namespace qv::ui
