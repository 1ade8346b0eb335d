/*
 * Turns the command line into a StandinOptions, checking each value as it is stored. Numeric flags
 * go through one range-checking helper, and an absent optional flag leaves the field's default in
 * place. The first bad flag ends the parse with its reason in the error text; fields stored before
 * it keep their new values, so the options are meaningful only after a true return.
 */
#include "standin_options.h"

#include <QCommandLineParser>

namespace quorvel::standin {

namespace {

// Bounds are inclusive, and `out` is written only on success, so a rejected value leaves the
// default standing. With bounds 0 and 65535, "70000" and "12x" both fail, while "0" passes.
bool ParseInt(const QString& text, int low, int high, int* out) {
    bool ok = false;
    const int value = text.toInt(&ok);
    if (!ok || value < low || value > high) {
        return false;
    }
    *out = value;
    return true;
}

}  // namespace

bool StandinOptions::Parse(const QStringList& arguments, StandinOptions* options, QString* error) {
    QCommandLineParser parser;
    const QCommandLineOption port(QStringLiteral("port"), "Loopback port to listen on; 0 picks a free one.", "n");
    const QCommandLineOption record(QStringLiteral("record"), "Append one JSON line per call to this file.", "file");
    const QCommandLineOption reveal(QStringLiteral("record-authorization"), "Record the authorization value unmasked.");
    const QCommandLineOption idle(QStringLiteral("idle-timeout"), "Exit after this many seconds without a call.", "s");
    const QCommandLineOption rate(QStringLiteral("sample-rate"), "Sample rate of the waves.", "hz");
    const QCommandLineOption voice(QStringLiteral("voice"), "What sings the waves: 'singer' or 'tone'.", "name");
    const QCommandLineOption status(QStringLiteral("fail-status"), "Answer with this gRPC status code.", "code");
    const QCommandLineOption count(QStringLiteral("fail-count"), "How many calls get the fault: a number or 'always'.", "n");
    const QCommandLineOption methods(QStringLiteral("fault-method"), "Only these methods get the fault (comma list).", "names");
    const QCommandLineOption delay(QStringLiteral("delay-ms"), "Wait this long before answering.", "ms");
    const QCommandLineOption hang(QStringLiteral("hang"), "Never answer.");
    const QCommandLineOption malformed(QStringLiteral("malformed"), "Spoil the reply: 'phones' or 'wave'.", "what");
    parser.addOptions({port, record, reveal, idle, rate, voice, status, count, methods, delay, hang, malformed});
    // parse() reports a problem through its return value, where process() would print it and exit.
    // It takes the first element as the program name and skips it.
    if (!parser.parse(arguments)) {
        *error = parser.errorText();
        return false;
    }
    if (!parser.positionalArguments().isEmpty()) {
        *error = QStringLiteral("unexpected argument: ") + parser.positionalArguments().first();
        return false;
    }
    // The port is the only required flag. Zero is accepted here as a request for a free port, so
    // the default of -1 cannot be mistaken for it.
    if (!parser.isSet(port) || !ParseInt(parser.value(port), 0, 65535, &options->port)) {
        *error = QStringLiteral("--port needs a port number (0 for a free one)");
        return false;
    }
    options->record_path = parser.value(record);
    options->reveal_authorization = parser.isSet(reveal);
    // Zero is a valid value and means no time-out, the same as leaving the flag out; the upper
    // bound of 86400 seconds is one day.
    if (parser.isSet(idle) && !ParseInt(parser.value(idle), 0, 86400, &options->idle_timeout_s)) {
        *error = QStringLiteral("--idle-timeout needs seconds");
        return false;
    }
    if (parser.isSet(rate) && !ParseInt(parser.value(rate), 8000, 192000, &options->sample_rate)) {
        *error = QStringLiteral("--sample-rate needs a rate from 8000 to 192000");
        return false;
    }
    if (parser.isSet(voice)) {
        const QString name = parser.value(voice);
        if (name != QLatin1String("singer") && name != QLatin1String("tone")) {
            *error = QStringLiteral("--voice takes 'singer' or 'tone'");
            return false;
        }
        options->voice = name == QLatin1String("tone") ? VoiceKind::kTone : VoiceKind::kSinger;
    }
    // gRPC's status 0 is OK, which is no failure, so the range starts at 1.
    if (parser.isSet(status) && !ParseInt(parser.value(status), 1, 16, &options->fault.status)) {
        *error = QStringLiteral("--fail-status needs a gRPC status code from 1 to 16");
        return false;
    }
    // The word "always" skips the number parsing and so leaves fault_count at its negative
    // default, which stands for every call. A count of 0 is stored as given and is distinct from
    // that.
    if (parser.isSet(count) && parser.value(count) != QLatin1String("always") &&
        !ParseInt(parser.value(count), 0, 1000000, &options->fault_count)) {
        *error = QStringLiteral("--fail-count needs a number or 'always'");
        return false;
    }
    if (parser.isSet(delay) && !ParseInt(parser.value(delay), 0, 3600000, &options->fault.delay_ms)) {
        *error = QStringLiteral("--delay-ms needs milliseconds");
        return false;
    }
    options->fault.hang = parser.isSet(hang);
    // One flag sets one of two faults, so both being false after the comparisons means the word
    // was not recognised.
    if (parser.isSet(malformed)) {
        const QString what = parser.value(malformed);
        options->fault.few_phones = what == QLatin1String("phones");
        options->fault.bad_wave = what == QLatin1String("wave");
        if (!options->fault.few_phones && !options->fault.bad_wave) {
            *error = QStringLiteral("--malformed takes 'phones' or 'wave'");
            return false;
        }
    }
    const QStringList known = {"FetchRapMetadata", "FetchBaseMetadataInput", "FetchAdditionMetadata", "FetchWave"};
    // Without the flag the value is empty, the loop does not run and the set stays empty. Names
    // are trimmed before the check, so "FetchWave, FetchRapMetadata" gives two methods, and the
    // set absorbs repeats. An unknown name is refused here, so a misspelt method cannot leave a
    // fault that never matches.
    for (const QString& name : parser.value(methods).split(QLatin1Char(','), Qt::SkipEmptyParts)) {
        if (!known.contains(name.trimmed())) {
            *error = QStringLiteral("--fault-method: unknown method ") + name;
            return false;
        }
        options->fault_methods.insert(name.trimmed().toStdString());
    }
    return true;
}

}  // namespace quorvel::standin
