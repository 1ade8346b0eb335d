#pragma once

#include <QtGlobal>

#include <glog/logging.h>

// The loaders log progress for every tempo and pattern; a fuzzer runs them
// millions of times, so only errors are kept.
inline void QuietLogs() {
    FLAGS_minloglevel = google::GLOG_ERROR;
    qInstallMessageHandler([](QtMsgType, const QMessageLogContext&, const QString&) {});
}
