/*
 * Remembers which level's ending began last: MarkEnded overwrites the per-run value and
 * EndedMission returns a copy, so the answer does not depend on the level object still existing.
 */
#include "game/shell/mission_interface.h"

#include "core/RunLocal.h"

namespace {

std::optional<MissionName>& EndedRef() {
    static Korvane::Core::RunLocal<std::optional<MissionName>> perRun;
    return perRun.get();
}

}  // namespace

void IMission::Describe(engine::ClassBuilder<IMission>& c) {
    c.field("m_PanelsTrans", &IMission::m_PanelsTrans).field("m_PanelNums", &IMission::m_PanelNums);
}

std::optional<MissionName> IMission::EndedMission() {
    return EndedRef();
}

void IMission::MarkEnded() {
    EndedRef() = m_MissionName;
}
