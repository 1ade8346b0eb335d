#include "util/pinyin/pinyin_resources.h"

#include <QtGlobal>

// Q_INIT_RESOURCE must be used outside any namespace.
static void RegisterPinyinResources() {
    Q_INIT_RESOURCE(pinyin_dict);
}

namespace quorvel {

void EnsurePinyinResources() {
    static const bool registered = (RegisterPinyinResources(), true);
    (void)registered;
}

}  // namespace quorvel
