#pragma once
// The composer panel's application groups, kept in the settings under "composerGroups": each group
// lists two or more bundle identifiers. Every write posts the settings change.
#include <QList>
#include <QStringList>

namespace tovrika {

using ComposerGroupList = QList<QStringList>;

// The stored groups; empty when the stored value has any other shape.
ComposerGroupList composerGroups();
// Drops repeated identifiers within a group and groups left with fewer than two.
void setComposerGroups(const ComposerGroupList& groups);
void composerGroupRemove(const QString& bundleID);
void composerGroupDissolve(const QString& bundleID);
// Moves `dropped` (with its group) into the group of `target`, which goes to the end.
void composerGroupMerge(const QString& dropped, const QString& target);

} // namespace tovrika
