#pragma once
// The composer panel's application groups, kept in the settings under "composerGroups": each group
// lists two or more bundle identifiers. Every write posts the settings change.
#include <QList>
#include <QStringList>

namespace tovrika {

class Settings;

using ComposerGroupList = QList<QStringList>;

// The stored groups; empty when the stored value has any other shape.
ComposerGroupList composerGroups(const Settings& settings);
// Drops repeated identifiers within a group and groups left with fewer than two.
void setComposerGroups(Settings& settings, const ComposerGroupList& groups);
void composerGroupRemove(Settings& settings, const QString& bundleID);
void composerGroupDissolve(Settings& settings, const QString& bundleID);
// Moves `dropped` (with its group) into the group of `target`, which goes to the end.
void composerGroupMerge(Settings& settings, const QString& dropped, const QString& target);

} // namespace tovrika
