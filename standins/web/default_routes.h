#pragma once

#include "http_message.h"
#include "standin_reply.h"

namespace quorvel::standin {

// The tokens the stand-in hands out by default. Tests look for them in logs,
// where none may appear.
inline constexpr char kAnonymousToken[] = "standin-anonymous-token-71e2a9";
inline constexpr char kCorvaneAccessToken[] = "standin-corvane-access-2b7e41";
inline constexpr char kCorvaneRefreshToken[] = "standin-corvane-refresh-c4d0f3";
inline constexpr char kProductAccessToken[] = "standin-product-access-5f1c88";
inline constexpr char kProductRefreshToken[] = "standin-product-refresh-93ad17";
inline constexpr char kUnionId[] = "standin-union-0001";
// The singer a new work starts with, so a run against the stand-in renders.
inline constexpr char kDefaultSingerId[] = "f532206c-47de-4103-9017-cbb91b3f9366";

// The happy-path answer of each path the stand-in serves; 404 for the rest.
StandinReply DefaultReply(const HttpMessage& request);

}  // namespace quorvel::standin
