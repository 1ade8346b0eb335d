/*
 * Gathers fragment changes per pattern and applies them together in one queued call. Replace and
 * Flag fill one update for each pattern, Post moves the list to the application's thread and
 * leaves this object empty, and Apply runs over there. The updates hold weak pointers, so a
 * pending one keeps no pattern alive.
 */
#include "models/rendering/handlers/pattern_progress_post.h"

#include <QCoreApplication>
#include <QMetaObject>

#include "works/bean/sing_pattern.h"

namespace quorvel {

PatternProgressPost::Update& PatternProgressPost::UpdateOf(const std::weak_ptr<SingPattern>& pattern) {
    for (Update& update : updates_) {
        // Neither pointer ordering before the other means both share an owner. This also works for
        // a pattern that has already expired.
        if (!update.pattern.owner_before(pattern) && !pattern.owner_before(update.pattern)) {
            return update;
        }
    }
    updates_.append(Update{pattern, false, {}, {}});
    return updates_.last();
}

void PatternProgressPost::Replace(const std::weak_ptr<SingPattern>& pattern, const QMap<quint64, FragmentSpan>& states) {
    Update& update = UpdateOf(pattern);
    update.replace = true;
    update.states = states;
}

void PatternProgressPost::Flag(const std::weak_ptr<SingPattern>& pattern, quint64 fragment_key) {
    UpdateOf(pattern).flags.append(fragment_key);
}

void PatternProgressPost::Post() {
    QCoreApplication* app = QCoreApplication::instance();
    if (updates_.isEmpty() || app == nullptr) {
        return;
    }
    // The lambda owns the list, so this object may be gone before the call runs.
    QMetaObject::invokeMethod(app, [updates = std::move(updates_)] { Apply(updates); }, Qt::QueuedConnection);
    updates_.clear();
}

void PatternProgressPost::Apply(const QList<Update>& updates) {
    for (const Update& update : updates) {
        std::shared_ptr<SingPattern> pattern = update.pattern.lock();
        if (pattern == nullptr) {
            continue;
        }
        if (update.replace) {
            pattern->ClearFragmentStates();
            for (auto it = update.states.begin(); it != update.states.end(); ++it) {
                pattern->SetFragmentState(it.key(), it->start_time, it->end_time, it->done);
            }
        }
        // Flags come after the spans, or clearing the old states would wipe them out again.
        for (quint64 key : update.flags) {
            pattern->FlagFragment(key);
        }
    }
}

}  // namespace quorvel
