/*
 * Generates two XML resources from the tables below: a numbered list of phones and a map from
 * phone sequences to toned syllables. For the map, each initial is paired with the finals allowed
 * after it, the pairs are sorted, and each pair is expanded once per tone into an initial phone
 * and two base phones with tone suffixes. InitialPhone, FinalBases and TonesOf hold the spelling
 * rules for these three parts. The phones they build must also be named in kInventory, which is
 * kept separately.
 */
#include "phone_rule.h"

#include <algorithm>
#include <map>

#include <QStringEncoder>

namespace quorvel::dictgen {
namespace {

// The order is part of the data, since a phone's id is its position counted from 1: "-sil-" is 3
// and "aa" is 7. A name inserted in the middle renumbers all that follow it.
constexpr const char kInventory[] =
    "& - -sil- -sp- 1 2 aa aa_h aa_l aa_m "
    "ae ah ao aw ax ay a_h a_l a_m b "
    "bi bu c ch chu cu d dd dh di "
    "du eh eh_h eh_l eh_m el_h el_l el_m er er_h "
    "er_l er_m ey f ff fu g ga ge gg "
    "go gu h hh hu ib_h ib_l ib_m if_h if_l "
    "if_m ih iy i_h i_l i_m jh ji jv k "
    "kk ku l li lu lv m mi mu n "
    "ng ng_h ng_l ng_m ni nn_h nn_l nn_m nu nv "
    "ow oy o_h o_l o_m p ph pi pu qi "
    "qv r rr ru s sh shu ssh su t "
    "th ti tsh tt tu uh uw u_h u_l u_m "
    "v v_h v_l v_m wu xi xv yi yv z "
    "zh zhu zu zz zzh zzzar_h zzzar_l zzzar_m zzzer_h zzzer_l "
    "zzzer_m zzznr_h zzznr_l zzznr_m zzzor_h zzzor_l zzzor_m zzzur_h zzzur_l zzzur_m";

// The lists of finals are shared between initials, so an edit reaches each initial that points to
// the list in kSyllables. This one serves b, d, m, p and t.
const QString kFinalsB = QStringLiteral(
    "a ai an ang ao e ei en eng i ia ian iang iao ie in ing iong iu o ong ou u ua uai uan uang ui un uo");
// Has both "i" and "yi" because they sound different after these initials: "c i t1" becomes "c
// if_h if_h", while "c yi t1" becomes "c i_h i_h".
const QString kFinalsC =
    QStringLiteral("a ai an ang ao e ei en eng i o ong ou u ua uai uan uang ui un uo yi");
const QString kFinalsF =
    QStringLiteral("a ai an ang ao e ei en eng i iao o ong ou u ua uai uan uang ui un uo");
const QString kFinalsG = QStringLiteral("a ai an ang ao e ei en eng i o ong ou u ua uai uan uang ui un uo");
// Has both "u" and "wu": "j u t1" becomes "jv v_h v_h", while "j wu t1" becomes "ji u_h u_h".
const QString kFinalsJ =
    QStringLiteral("ai e ei en i ia ian iang iao ie in ing iong iu u uan uang ue ve un wu");
const QString kFinalsL = QStringLiteral(
    "a ai an ang ao e ei en eng i ia ian iang iao ie in ing iong iu o ong ou u ua uai uan uang ue ve ui un uo v "
    "van vang vn");
const QString kFinalsQ = QStringLiteral("e ei en i ia ian iang iao ie in ing iong iu u uan uang ue ve un wu");
const QString kFinalsW = QStringLiteral("a ai an ang e ei en eng i o ong u");
const QString kFinalsY = QStringLiteral("a ai an ang ao e ee ei en i in ing o ong ou u uan uang ue ve un wu");

struct InitialFinals {
    const char* initial;
    const QString* finals;
};

const InitialFinals kSyllables[] = {
    {"b", &kFinalsB},  {"c", &kFinalsC},  {"ch", &kFinalsC}, {"d", &kFinalsB},  {"f", &kFinalsF},
    {"g", &kFinalsG},  {"h", &kFinalsG},  {"j", &kFinalsJ},  {"k", &kFinalsG},  {"l", &kFinalsL},
    {"m", &kFinalsB},  {"n", &kFinalsL},  {"p", &kFinalsB},  {"q", &kFinalsQ},  {"r", &kFinalsC},
    {"s", &kFinalsC},  {"sh", &kFinalsC}, {"t", &kFinalsB},  {"w", &kFinalsW},  {"x", &kFinalsJ},
    {"y", &kFinalsY},  {"z", &kFinalsC},  {"zh", &kFinalsC},
};
const QString kFinalsWithoutInitial = QStringLiteral("a ai an ang ao e ei en eng er o ou");

QStringList Words(const QString& text) {
    return text.split(QLatin1Char(' '), Qt::SkipEmptyParts);
}

// Matches whole words, so "u" is not found in "ua uai", as it would be in a substring search.
bool In(const QString& word, const char* list) {
    return Words(QString::fromLatin1(list)).contains(word);
}

// Chooses the first phone from the initial and the final together: d gives "du" before uang, "di"
// before ian and plain "d" before a. A syllable without an initial still gets a first phone,
// picked by its final: "ga" for ang, "go" for ou, "ge" for er.
QString InitialPhone(const QString& initial, const QString& final) {
    if (initial.isEmpty()) {
        if (In(final, "a ai an ang ao")) return QStringLiteral("ga");
        if (In(final, "o ou")) return QStringLiteral("go");
        return QStringLiteral("ge");
    }
    const char* kRounded = "o ong u ua uai uan uang ui un uo";
    if (In(initial, "b d m p t l n")) {
        // Has to come before the next test, because iong is in both lists: "n iong" gives "nv",
        // while "d iong" gives "di".
        if (In(initial, "l n") && In(final, "iong ue ve v van vang vn")) return initial + QLatin1Char('v');
        if (In(final, "i ia ian iang iao ie in ing iong iu")) return initial + QLatin1Char('i');
        if (In(final, kRounded)) return initial + QLatin1Char('u');
        return initial;
    }
    if (In(initial, "c ch r s sh z zh g h k")) {
        return In(final, kRounded) ? initial + QLatin1Char('u') : initial;
    }
    if (initial == QLatin1String("f")) {
        // The same finals as kRounded with iao added, so "f iao" begins with "fu".
        return In(final, "iao o ong u ua uai uan uang ui un uo") ? QStringLiteral("fu") : QStringLiteral("f");
    }
    if (In(initial, "j q x")) {
        return initial + (In(final, "iong u uan uang ue ve un") ? QLatin1Char('v') : QLatin1Char('i'));
    }
    if (initial == QLatin1String("w")) {
        return QStringLiteral("wu");
    }
    // Of the initials in kSyllables, only y gets this far.
    return In(final, "u uan uang ue ve un") ? QStringLiteral("yv") : QStringLiteral("yi");
}

// Gives the two phones that follow the initial phone, still without tone suffixes. The result must
// hold two words, since PhoneMapItems reads both by index. The special cases come before the table
// because the table has a general entry for the same finals: "z i" must give "if if" and not "i
// i", and "j u" must give "v v" and not "u u".
QStringList FinalBases(const QString& initial, const QString& final) {
    if (final == QLatin1String("e") && initial == QLatin1String("y")) return Words(QStringLiteral("eh eh"));
    if (final == QLatin1String("i") && In(initial, "z c s")) return Words(QStringLiteral("if if"));
    if (final == QLatin1String("i") && In(initial, "zh ch sh r")) return Words(QStringLiteral("ib ib"));
    if (final == QLatin1String("u") && In(initial, "j q x y")) return Words(QStringLiteral("v v"));
    static const std::map<QString, QString> kBases = {
        {"a", "a a"},     {"ai", "a eh"},   {"an", "a nn"},   {"ang", "aa ng"}, {"ao", "aa o"},
        {"e", "el el"},   {"ee", "el el"},  {"ei", "eh i"},   {"en", "el nn"},  {"eng", "el ng"},
        {"er", "er er"},  {"i", "i i"},     {"u", "u u"},     {"yi", "i i"},    {"ia", "a a"},
        {"ian", "a nn"},  {"iang", "aa ng"}, {"iao", "aa o"}, {"ie", "eh eh"},  {"in", "i nn"},
        {"ing", "el ng"}, {"iong", "u ng"}, {"iu", "o u"},    {"o", "o o"},     {"ong", "u ng"},
        {"ou", "o u"},    {"wu", "u u"},    {"ua", "a a"},    {"uai", "a eh"},  {"uan", "a nn"},
        {"uang", "aa ng"}, {"ue", "eh eh"}, {"ui", "eh i"},   {"un", "el nn"},  {"uo", "o o"},
        {"v", "v v"},     {"van", "a nn"},  {"vang", "aa ng"}, {"ve", "eh eh"}, {"vn", "el nn"},
    };
    // at() throws for an unknown final, so a final added to one of the lists above needs an entry
    // here too, unless a special case covers it.
    return Words(kBases.at(final));
}

// Tones each syllable has; all others have t1 to t5.
QList<int> TonesOf(const QString& initial, const QString& final) {
    // Keys are the initial and the final with a space between, or the final alone when there is no
    // initial. "eng" therefore limits only the bare syllable to tone 1, and "b eng" keeps all five
    // tones.
    static const std::map<QString, QList<int>> kFewerTones = {
        {"eng", {1}}, {"f iao", {1, 4}}, {"l en", {1, 4}}, {"q iong", {1, 2}}, {"q iu", {1, 2, 3, 5}}, {"t ei", {1, 4}},
    };
    const QString name = initial.isEmpty() ? final : initial + QLatin1Char(' ') + final;
    const auto found = kFewerTones.find(name);
    return found != kFewerTones.end() ? found->second : QList<int>{1, 2, 3, 4, 5};
}

// Suffixes of the first and second base for tones 1 to 5.
const char* const kToneSuffixes[5][2] = {{"_h", "_h"}, {"_l", "_h"}, {"_l", "_l"}, {"_h", "_l"}, {"_m", "_m"}};

QByteArray Utf16WithBom(const QString& text) {
    // The encoder writes the mark only at the start of its output, so each document needs a fresh
    // one.
    QStringEncoder encoder(QStringConverter::Utf16LE, QStringConverter::Flag::WriteBom);
    return encoder.encode(text);
}

// Needed because one phone is named "&", which can't stand unescaped in an XML attribute.
QString Escaped(const QString& text) {
    return text.toHtmlEscaped();
}

// Feature words of a phone; nothing reads them, they document the inventory.
QString FeaturesOf(const QString& name) {
    if (name == QLatin1String("-sil-") || name == QLatin1String("-sp-")) return QStringLiteral("silence");
    if (name == QLatin1String("&") || name == QLatin1String("-")) return QStringLiteral("syllable");
    if (name == QLatin1String("1")) return QStringLiteral("mainstress");
    if (name == QLatin1String("2")) return QStringLiteral("substress");
    static const QStringList kVowels = Words(QStringLiteral(
        "aa ae ah ao aw ax ay eh er ey ih iy ow oy uh uw v a el i o u if ib nn ng zzzar zzzer zzznr zzzor zzzur"));
    // Cuts the tone suffix, so "aa_h" is looked up as "aa"; a name without an underscore stays
    // whole.
    const QString base = name.section(QLatin1Char('_'), 0, 0);
    if (name.contains(QLatin1Char('_')) || kVowels.contains(base)) {
        // Plain "ng" is in the vowel list just to reach this line and count as a nasal, while "n"
        // is not and ends as a consonant.
        if (base == QLatin1String("nn") || base == QLatin1String("ng")) return QStringLiteral("nasal sonorant voiced");
        return QStringLiteral("vowel sonorant voiced");
    }
    return QStringLiteral("consonant");
}

}  // namespace

QStringList PhoneInventory() {
    return Words(QString::fromLatin1(kInventory));
}

QByteArray PhoneSetXml() {
    QString xml = QStringLiteral(
        "<?xml version=\"1.0\" encoding=\"utf-16\"?>\n"
        "<phoneSet lang=\"zh-CN\" version=\"1.0\">\n"
        "  <syllableStructure>\n"
        "    <vowelCount min=\"0\" max=\"2\" />\n"
        "    <sonorantAndVowelCount min=\"1\" />\n"
        "  </syllableStructure>\n");
    const QStringList names = PhoneInventory();
    for (int i = 0; i < names.size(); ++i) {
        xml += QStringLiteral("  <phone name=\"%1\" id=\"%2\">\n    <feature>%3</feature>\n  </phone>\n")
                   .arg(Escaped(names[i]))
                   .arg(i + 1)
                   .arg(FeaturesOf(names[i]));
    }
    xml += QStringLiteral("</phoneSet>\n");
    return Utf16WithBom(xml);
}

QList<PhoneMapItem> PhoneMapItems() {
    // The key is the spelling without a space and serves only for sorting; the two parts are kept
    // because the phone rules need them apart.
    struct Syllable {
        QString initial;
        QString final;
        QString key;
    };
    QList<Syllable> syllables;
    for (const QString& final : Words(kFinalsWithoutInitial)) {
        syllables.append({QString(), final, final});
    }
    for (const InitialFinals& group : kSyllables) {
        const QString initial = QString::fromLatin1(group.initial);
        for (const QString& final : Words(*group.finals)) {
            syllables.append({initial, final, initial + final});
        }
    }
    // Byte order of keys, except that a key in "ve" follows its twin in "ue".
    auto sort_key = [](const QString& key) {
        // "nve" is compared as "nue" plus a byte of value 1, which puts it right after "nue" and
        // before "nui". By plain byte order it would stand between "nvang" and "nvn".
        return key.endsWith(QLatin1String("ve")) ? key.chopped(2) + QStringLiteral("ue\x01") : key;
    };
    std::sort(syllables.begin(), syllables.end(), [&](const Syllable& a, const Syllable& b) {
        return sort_key(a.key).toLatin1() < sort_key(b.key).toLatin1();
    });

    // Two items may have the same phones: "l ue t1" and "l ve t1" both come from "lv eh_h eh_h".
    // The from text alone is therefore not a unique key.
    QList<PhoneMapItem> items;
    for (const Syllable& syllable : syllables) {
        const QString initial_phone = InitialPhone(syllable.initial, syllable.final);
        const QStringList bases = FinalBases(syllable.initial, syllable.final);
        // Without an initial there must be no leading space, so that the item reads "er t1".
        const QString to_prefix =
            syllable.initial.isEmpty() ? syllable.final : syllable.initial + QLatin1Char(' ') + syllable.final;
        for (int tone : TonesOf(syllable.initial, syllable.final)) {
            // Tones count from 1 and rows from 0. For "l ve t2" the row is {"_l", "_h"}, so the
            // bases "eh eh" after "lv" give "lv eh_l eh_h".
            const char* const* suffix = kToneSuffixes[tone - 1];
            items.append({QStringLiteral("%1 t%2").arg(to_prefix).arg(tone),
                          QStringLiteral("%1 %2%3 %4%5")
                              .arg(initial_phone, bases[0], QLatin1String(suffix[0]), bases[1],
                                   QLatin1String(suffix[1]))});
        }
    }
    return items;
}

QByteArray PhoneMapXml(const QList<PhoneMapItem>& items) {
    QString xml = QStringLiteral("<phoneMap lang=\"zh-CN\" source=\"SrPhone\" target=\"TtsSyllable\">\n");
    for (const PhoneMapItem& item : items) {
        xml += QStringLiteral("  <item to=\"%1\" from=\"%2\" />\n").arg(Escaped(item.to), Escaped(item.from));
    }
    xml += QStringLiteral("</phoneMap>\n");
    return Utf16WithBom(xml);
}

}  // namespace quorvel::dictgen
