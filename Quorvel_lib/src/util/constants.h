#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <QVersionNumber>

// Program-wide constant lists and defaults. They are built before main runs and
// never change, so any thread reads them without a lock.
namespace quorvel {

// Names of the curve kinds of a singing pattern, by curve type (0 pitch,
// 1 strength, 2 volume).
extern const QStringList curve_names;
// Labels of the parameter selectors, by the same curve type.
extern const QStringList param_names;
// Audio files the editor imports: "*.<suffix>" patterns separated by one blank.
extern const QString audio_file_filter;
// The denominators a time signature may have.
extern const QList<int> beat_denominators;
// The six reverb presets by preset index, and their levels in dB.
extern const QStringList reverb_preset_names;
extern const QList<float> reverb_preset_db;
// The project format version that saving writes and the newest that loading accepts.
extern const QVersionNumber project_version;
// Identifier of this run, set once by the network service on its own thread.
extern QString trace_id;

// What an unnamed pattern reads as.
extern const QString untitled_pattern_name;

// Shown when a typed time-signature denominator is not one of beat_denominators.
extern const QString beat_denominator_message;

// The suffixes of audio_file_filter without "*.", in order (mp3, wav, ...).
QStringList AudioFileSuffixes();
// Whether a file suffix (any letter case) names an importable audio file.
bool IsAudioFileSuffix(const QString& suffix);

}  // namespace quorvel
