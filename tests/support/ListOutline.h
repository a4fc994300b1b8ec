#pragma once

#include "ui/InsetGroupedList.h"
#include "ui/ListSection.h"

#include <QList>
#include <QStringList>
#include <optional>

namespace velk::test {

// A screen's list as the operator reads it: per section its header, then one entry per row as
// `entry` words it (std::nullopt leaves the row out). For tables of a screen's layout.
template <typename Entry> QList<QStringList> listOutline(const QWidget& screen, Entry entry) {
    QList<QStringList> sections;
    for (ListSection* section : screen.findChild<InsetGroupedList*>()->sections()) {
        QStringList entries{section->header()};
        for (QWidget* row : section->rows()) {
            if (const std::optional<QString> text = entry(row))
                entries << *text;
        }
        sections << entries;
    }
    return sections;
}

} // namespace velk::test
