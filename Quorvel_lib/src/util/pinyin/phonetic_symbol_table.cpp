/*
 * Builds the fixed table that turns a 16-bit dictionary code into a syllable text with its tone.
 * SlotTexts expands the two syllable lists into texts in code order, the constructor packs these
 * into one string and points the slots at them, and InitPhoneticSymbolTable owns the single
 * instance that Instance hands out. A code is nothing but a position in that expansion, so the
 * order of the words, the tone counts and the two special cases together define what existing
 * dictionary files mean.
 */
#include "util/pinyin/phonetic_symbol_table.h"

#include <sstream>
#include <vector>

namespace quorvel {
namespace {

// Jyutping syllables in ASCII order; each has tones 1 to 7.
constexpr const char kCantoneseSyllables[] =
    "aa aai aak aam aan aang aap aat aau ai ak am an ang ap at au "
    "baa baai baak baan baang baat baau bai bak bam ban bang bat bau be bei bek beng bik bin bing bit biu bo bok bong bou bu bui buk bun bung but "
    "caa caai caak caam caan caang caap caat caau cai cak cam can cang cap cat cau ce cek ceng ceoi ceon ceot ci cik cim cin cing cip cit ciu co coei coek coeng coi cok cong cou cuk cun cung cyu cyun cyut "
    "daa daai daak daam daan daang daap daat daau dai dak dam dan dang dap dat dau de dei dek deng deoi deon deot deu di dik dim din ding dip dit diu do doe doek doeng doi dok dong dou duk dung dyun dyut "
    "e ei eot "
    "faa faai faak faan faat faau fai fan fang fat fau fe fei fik fing fit fiu fo fok fong fu fui fuk fun fung fut "
    "gaa gaai gaak gaam gaan gaang gaap gaat gaau gai gak gam gan gang gap gat gau ge gei geng geoi gep gi gik gim gin ging gip git giu go goe goei goek goeng goi gok gon gong got gou gu gui guk gun gung gut gwaa gwaai gwaak gwaan gwaang gwaat gwai gwan gwang gwat gwe gwi gwik gwing gwit gwo gwok gwong gwun gyun gyut "
    "haa haai haak haam haan haang haap haat haau hai hak ham han hang hao hap hat hau he hei hek heng heoi hi him hin hing hip hit hiu hm hng ho hoe hoeng hoi hok hon hong hot hou huk hung hyun hyut "
    "jaa jaai jaak jaang jaap jaau jai jam jan jap jat jau je jeng jeoi jeon ji jik jim jin jing jip jit jiu jo joek joeng juk jung jyu jyun jyut "
    "kaa kaai kaak kaam kaan kaap kaat kaau kai kak kam kan kang kap kat kau ke kei kek keoi kep ki kik kim kin king kip kit kiu ko koe koek koeng koi kok kong ku kui kuk kung kut kwaa kwaai kwaak kwaan kwaang kwaat kwai kwan kwik kwok kwong kwui kwun kyun kyut "
    "laa laai laak laam laan laang laap laat laau lai lak lam lan lang lap lat lau le lei lek lem leng leoi leon leot li lik lim lin ling lip lit liu lo loe loei loek loeng loet loi lok long lou luk lun lung lyun lyut "
    "m maa maai maak maan maang maat maau mai mak mam man mang mat mau me mei meng mi mik min ming mit miu mo moi mok mong mou mui muk mun mung mut "
    "naa naai naam naan naang naap naat naau nai nak nam nan nang nap nat nau ne nei neng neoi neot ng ngaa ngaai ngaak ngaam ngaan ngaang ngaap ngaat ngaau ngai ngak ngam ngan ngang ngap ngat ngau nge ngi ngit ngo ngoi ngok ngon ngong ngou nguk ngung ni nik nim nin ning nip nit niu no noei noeng noi nok nong nou nuk nung nyun "
    "o oe oi ok om on ong ou "
    "paa paai paak paan paang paat paau pai pak pan pang pat pau pe pei pek peng pet pik pin ping pit piu po pok pong pou pui puk pun pung put "
    "saa saai saak saam saan saang saap saat saau sai sak sam san sang sap sat sau se sei sek seng seoi seon seot si sik sim sin sing sip sit siu so soe soek soeng soet soi sok song sou suk sung syu syun syut "
    "taa taai taam taan taang taap taat taau tai tam tan tang tap tat tau tek teng teoi teon ti tik tim tin ting tip tit tiu to toe toi tok tong tou tuk tung tyun tyut "
    "uk ung "
    "waa waai waak waan waang waat wai wak wan wang wat wau we wen wet wi wik wing wo wok wong wu wui wun wut "
    "zaa zaai zaak zaam zaan zaang zaap zaat zaau zai zak zam zan zang zap zat zau ze zek zeng zeoi zeon zeot zi zik zim zin zing zip zit ziu zo zoe zoei zoek zoeng zoi zok zong zou zui zuk zung zyu zyun zyut ";

// Numbered-pinyin syllables in ASCII order ("v" stands for u with umlaut); each
// has tones 1 to 6, except "r" (only "r5") and the extra slot "shen2me5" after
// "shen1".
constexpr const char kMandarinSyllables[] =
    "a ai an ang ao "
    "ba bai ban bang bao bei ben beng bi bian biao bie bin bing bo bu "
    "ca cai can cang cao ce cen ceng cha chai chan chang chao che chen cheng chi chong chou chu chua chuai chuan chuang chui chun chuo ci cong cou cu cuan cui cun cuo "
    "da dai dan dang dao de dei den deng di dia dian diao die ding diu dong dou du duan dui dun duo "
    "e ei en eng er "
    "fa fan fang fei fen feng fo fou fu "
    "ga gai gan gang gao ge gei gen geng gong gou gu gua guai guan guang gui gun guo "
    "ha hai han hang hao he hei hen heng hong hou hu hua huai huan huang hui hun huo "
    "ji jia jian jiang jiao jie jin jing jiong jiu ju juan jue jun "
    "ka kai kan kang kao ke kei ken keng kong kou ku kua kuai kuan kuang kui kun kuo "
    "la lai lan lang lao le lei leng li lia lian liang liao lie lin ling liu lo long lou lu luan lun luo lv lve "
    "ma mai man mang mao me mei men meng mi mian miao mie min ming miu mo mou mu "
    "na nai nan nang nao ne nei nen neng ng ni nia nian niang niao nie nin ning niu nong nou nu nuan nuo nv nve "
    "o ou "
    "pa pai pan pang pao pei pen peng pi pian piao pie pin ping po pou pu "
    "qi qia qian qiang qiao qie qin qing qiong qiu qu quan que qun "
    "r ran rang rao re ren reng ri rong rou ru rua ruan rui run ruo "
    "sa sai san sang sao se sen seng sha shai shan shang shao she shei shen sheng shi shou shu shua shuai shuan shuang shui shun shuo si song sou su suan sui sun suo "
    "ta tai tan tang tao te teng ti tian tiao tie ting tong tou tu tuan tui tun tuo "
    "wa wai wan wang wei wen weng wo wu "
    "xi xia xian xiang xiao xie xin xing xiong xiu xu xuan xue xun "
    "ya yan yang yao ye yi yin ying yo yong you yu yuan yue yun "
    "za zai zan zang zao ze zei zen zeng zha zhai zhan zhang zhao zhe zhei zhen zheng zhi zhong zhou zhu zhua zhuai zhuan zhuang zhui zhun zhuo zi zong zou zu zuan zui zun zuo ";

// Each tone count is also the number of codes a syllable takes up, so changing one, or inserting
// or removing a word in a list, shifts the codes that follow. The header's 5012 Jyutping codes
// correspond to 716 syllables of 7 tones; the 2474 Mandarin codes to 412 syllables of 6 tones plus
// "r5" and "shen2me5".
constexpr int kCantoneseTones = 7;
constexpr int kMandarinTones = 6;

// Extraction skips runs of blanks, so the trailing blank that joins the pieces of a list adds no
// empty word, which would otherwise take up codes.
std::vector<std::string> SplitWords(const char* text) {
    std::istringstream in(text);
    std::vector<std::string> words;
    for (std::string word; in >> word;) {
        words.push_back(word);
    }
    return words;
}

// The slot texts in code order, following the layout rule of the table.
std::vector<std::string> SlotTexts() {
    std::vector<std::string> texts;
    // Codes count from 0, so the first code after the Mandarin block equals the number of texts.
    texts.reserve(PhoneticSymbolTable::kMandarinEndCode);
    for (const std::string& syllable : SplitWords(kCantoneseSyllables)) {
        // Codes run through the tones of one syllable before the next begins: "aa1" to "aa7" are 0
        // to 6 and "aai1" is 7. "aak" is the third word, so "aak3" gets 2 * 7 + 2 = 16.
        for (int tone = 1; tone <= kCantoneseTones; ++tone) {
            texts.push_back(syllable + std::to_string(tone));
        }
    }
    for (const std::string& syllable : SplitWords(kMandarinSyllables)) {
        // "r" takes up a single code instead of six, so the codes after it cannot be worked out by
        // multiplying alone.
        if (syllable == "r") {
            texts.push_back("r5");
            continue;
        }
        for (int tone = 1; tone <= kMandarinTones; ++tone) {
            texts.push_back(syllable + std::to_string(tone));
            // The extra text sits between "shen1" and "shen2", which moves "shen2" to "shen6" and
            // all later syllables up by one code.
            if (syllable == "shen" && tone == 1) {
                texts.push_back("shen2me5");
            }
        }
    }
    return texts;
}

// Fills the table before main() so that no reader ever sees it half-built.
const PhoneticSymbolTable& kFilledAtStaticInit = InitPhoneticSymbolTable();

}  // namespace

// Works in two passes: the first joins the texts and notes where each begins, the second turns
// those offsets into pointers. Slots past the last text keep their null text, so a code in the
// empty tail still gives a valid slot, just an empty one.
PhoneticSymbolTable::PhoneticSymbolTable() {
    const std::vector<std::string> texts = SlotTexts();
    std::vector<std::size_t> offsets;
    offsets.reserve(texts.size());
    for (const std::string& text : texts) {
        // The offset is taken before appending: "aa1" starts at 0 and, with its closing NUL, puts
        // "aa2" at 4.
        offsets.push_back(texts_.size());
        texts_.append(text);
        texts_.push_back('\0');
    }
    // Pointers are taken only once texts_ has stopped growing.
    for (std::size_t code = 0; code < texts.size() && code < slots_.size(); ++code) {
        // The pointers lead into this object's own texts_, so they hold only as long as the table
        // is neither copied nor its string changed.
        slots_[code].text = texts_.data() + offsets[code];
        // The size counts the tone digit but not the NUL, so "la4" has size 3; a caller that wants
        // the bare syllable drops one character.
        slots_[code].size = texts[code].size();
    }
}

const PhoneticSymbolTable& InitPhoneticSymbolTable() {
    // A function-local static is built on the first call, even when that call comes from the
    // static initialisation of another source file, and C++ makes concurrent first calls wait for
    // it. The syllable lists are constexpr and thus ready by then.
    static const PhoneticSymbolTable table;
    return table;
}

const PhoneticSymbolTable& PhoneticSymbolTable::Instance() {
    return InitPhoneticSymbolTable();
}

}  // namespace quorvel
