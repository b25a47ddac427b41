#pragma once

// A view may read any row while rows are announced: just before and just after rows go, just
// after rows come. A model whose storage and row list disagree at one of those moments shows the
// wrong item there, or reads memory it does not own.

#include <QAbstractItemModel>

#include <functional>
#include <memory>

namespace morvi::test {

/// Calls `rowsReadRight` (which reads every row and says whether each read as the row listed
/// there) at each of those announcements of `model`; the count grows at each one it fails.
inline std::shared_ptr<int> countMisreadRows(QAbstractItemModel& model, std::function<bool()> rowsReadRight)
{
    auto misreads = std::make_shared<int>(0);
    const auto check = [misreads, rowsReadRight = std::move(rowsReadRight)] {
        if (!rowsReadRight())
            ++*misreads;
    };
    QObject::connect(&model, &QAbstractItemModel::rowsAboutToBeRemoved, &model, check);
    QObject::connect(&model, &QAbstractItemModel::rowsRemoved, &model, check);
    QObject::connect(&model, &QAbstractItemModel::rowsInserted, &model, check);
    return misreads;
}

} // namespace morvi::test
