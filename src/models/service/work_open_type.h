#pragma once

namespace quorvel {

// The ways to open a work. The work centre exposes it as UserWorkCenter::WorkOpenType.
enum WorkOpenType {
    Recent = 0,   // a listed work, by id
    New = 1,
    Template = 2,
    File = 3,     // by path
    Restore = 4,  // from its auto-backup
};

}  // namespace quorvel
