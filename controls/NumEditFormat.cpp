/*
 * Turns a numeric edit's stored integer into its display text and typed text back into an integer,
 * with one switch case per display type. FormatValue builds the text; Format limits the limiting
 * types and FormatHeld does not. Commit applies the focus-loss rule: it clamps a typed number into
 * the rule's bounds and reports whether to re-show and notify. ParseSilently reads pending text
 * without clamping most types and gives nothing for a number outside the rule's bounds. All of
 * them share ReadDouble, ReadInt, DecibelValue and the temperature-driven sound speeds, and no
 * state is kept between calls.
 */
#include "controls/NumEditFormat.h"

#include "res/Strings.h"

#include "model/DataDefine.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <climits>
#include <cmath>
#include <cstdarg>
#include <cstdio>

namespace numedit {
namespace {

constexpr double kFeetPerMetre = 3.2808;
constexpr double kInchPerMetre = 3.2808 * 12;  // 39.3696
// Index of the last Q table entry; Commit and ParseSilently use g_QTable[kQLast] and g_QTable[0]
// as the two ends of a typed Q.
constexpr int kQLast = 295;

// The attribute lets the compiler check each call's arguments against its format string.
std::string Printf(const char *fmt, ...) __attribute__((format(printf, 1, 2)));
std::string Printf(const char *fmt, ...)
{
    // Output is written into a fixed 128-byte buffer, so a text longer than 127 characters is cut,
    // and an encoding error gives an empty string.
    char buf[128];
    va_list ap;
    va_start(ap, fmt);
    const int n = std::vsnprintf(buf, sizeof buf, fmt, ap);
    va_end(ap);
    if (n < 0)
        return {};
    // vsnprintf returns the length the whole text would need, so the min keeps the copy to what
    // actually fits before the terminator.
    return std::string(buf, static_cast<std::size_t>(std::min<int>(n, sizeof buf - 1)));
}

// A double turned into an int without undefined behaviour: out-of-range values saturate.
int ToInt(double x)
{
    // x == x is false only for NaN, which maps to 0.
    if (!(x == x))
        return 0;
    if (x >= static_cast<double>(INT_MAX))
        return INT_MAX;
    if (x <= static_cast<double>(INT_MIN))
        return INT_MIN;
    // The cast truncates toward zero: 2.9 gives 2 and -2.9 gives -2.
    return static_cast<int>(x);
}

// Truncation toward zero of a value computed from typed decimals. The tiny bias keeps a typed
// 0.5 from becoming 1.999... steps.
int Cut(double x) { return ToInt(std::trunc(x + (x >= 0 ? 1e-9 : -1e-9))); }
// "Rounded": add a half, then cut.
int Round(double x) { return ToInt(std::trunc(x + 0.5)); }

// The same six blanks that isspace accepts in the C locale.
bool IsSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v'; }

// Where a number's digits start: after leading blanks and one optional sign, which sets `neg`.
std::size_t SkipBlanksAndSign(const std::string &text, bool &neg)
{
    std::size_t i = 0;
    while (i < text.size() && IsSpace(text[i]))
        ++i;
    // Only one sign is taken, so "--5" stops at the second '-' and ReadDouble and ReadInt then
    // find no digit.
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) {
        neg = text[i] == '-';
        ++i;
    }
    return i;
}

// The number at the start of the text, after blanks, as the C library's atof reads it; nothing
// when the text does not start with a number. Text after the number is ignored.
std::optional<double> ReadDouble(const std::string &text)
{
    bool neg = false;
    std::size_t i = SkipBlanksAndSign(text, neg);
    // After the sign the text must go on with a digit or '.', so "", "-", "abc" and "inf" give
    // nothing.
    if (i >= text.size() || !(std::isdigit(static_cast<unsigned char>(text[i])) || text[i] == '.'))
        return std::nullopt;
    double v = 0;
    const char *first = text.data() + i;
    // Parsing starts after the sign that SkipBlanksAndSign took and stops at the first character
    // that is not part of the number: "12.5ms" gives 12.5.
    const auto [ptr, ec] = std::from_chars(first, text.data() + text.size(), v, std::chars_format::general);
    if (ptr == first)
        return std::nullopt;
    // An out-of-range result is taken as HUGE_VAL, and the finite check below turns it into 1e300,
    // so the rules always get a finite number to clamp.
    if (ec == std::errc::result_out_of_range)
        v = HUGE_VAL;
    else if (ec != std::errc())
        return std::nullopt;
    if (!std::isfinite(v))
        v = v > 0 ? 1e300 : -1e300;
    return neg ? -v : v;
}

// The integer at the start of the text, as atoi reads it (digits only, saturating).
std::optional<int> ReadInt(const std::string &text)
{
    bool neg = false;
    std::size_t i = SkipBlanksAndSign(text, neg);
    if (i >= text.size() || !std::isdigit(static_cast<unsigned char>(text[i])))
        return std::nullopt;
    long long v = 0;
    for (; i < text.size() && std::isdigit(static_cast<unsigned char>(text[i])); ++i) {
        // Digits after v reaches 10^10 are ignored; v is already beyond INT_MAX, so the clamp
        // gives INT_MAX (INT_MIN when negative) and v never overflows: "99999999999" gives
        // INT_MAX.
        if (v < 10'000'000'000LL)
            v = v * 10 + (text[i] - '0');
    }
    if (neg)
        v = -v;
    return static_cast<int>(std::clamp<long long>(v, INT_MIN, INT_MAX));
}

// With lo above hi both helpers return lo.
double Lim(double x, double lo, double hi) { return std::max(lo, std::min(x, hi)); }
int LimI(int x, int lo, int hi) { return std::max(lo, std::min(x, hi)); }

// The range's top step always shows 20 ms, whatever the step size; every other step is v times
// g_dDelayStepMs.
double DelayMs(int v, int max) { return v == max ? 20.0 : v * g_dDelayStepMs; }

// The unit is appended as it stands and may be empty.
std::string WithUnit(std::string s, const NumEditParams &p) { return s + p.unit; }

// The off value of the decibel types, in the type's displayed unit.
double OffValue(int type)
{
    // Each value is in the type's displayed unit and is fed to DecibelValue as if the user had
    // typed it.
    switch (type) {
    case 23: return -120;
    case 24: return 20;
    case 25: return -60;
    case 30: return 12;
    default: return 0;
    }
}

// The types whose off word Commit and ParseSilently convert through OffValue; 10, 26 and 38 get
// its default of 0.
bool IsDecibelType(int t) { return t == 10 || t == 23 || t == 24 || t == 25 || t == 26 || t == 30 || t == 38; }

// The decibel types' rule: x limited, then turned back into the code. The factor pair keeps a
// scale of 0.1 an exact divisor of 1.
std::optional<int> DecibelValue(double x, const NumEditParams &p)
{
    // Example: with scale 0.1, offset 100, min 0 and max 1200, x = -20 lies inside [-100, 20] and
    // gives (-20 + 100) * 10 / 1.0 = 800.
    const double div = p.scale * 10;
    if (div == 0)
        return std::nullopt;
    // Type 38 shows offset minus v times scale, so the limits swap ends: with offset 0, scale 1,
    // min 0 and max 60, x = -10 gives (0 + 10) * 10 / 10 = 10.
    if (p.type == 38) {
        x = Lim(x, p.offset - p.max * p.scale, p.offset - p.min * p.scale);
        return Cut((p.offset - x) * 10 / div);
    }
    x = Lim(x, p.min * p.scale - p.offset, p.max * p.scale - p.offset);
    return Cut((x + p.offset) * 10 / div);
}

// Type 16 shows 0.0104 ms per step up to 9615, 100 ms at 9616 and 0.021 ms per step above.
int LongTimeValue(double ms)
{
    if (ms <= 0)
        return 0;
    // The cap keeps the fine band from reaching 9616: 50 ms gives 50 / 0.0104 = 4807.7, which
    // rounds to 4808.
    if (ms < 100)
        return std::min(Round(ms / 0.0104), 9615);
    // Example: 100.042 ms gives 9616 + round(2.0) = 9618.
    return ToInt(9616 + std::trunc((ms - 100) / 0.021 + 0.5));
}

}  // namespace

std::string OffWord(bool chinese) { return Tr(StrId::Off, chinese); }
// Either language's word is accepted whatever language the edit shows.
bool IsOffWord(const std::string &text) { return text == Tr(StrId::Off, false) || text == Tr(StrId::Off, true); }

// With the default temperature of 75, c = 331 + 0.6 * 25 = 346 m/s and c' = 346.4 m/s.
double SoundSpeed(int temperature) { return 331 + 0.6 * (temperature - 50); }
double SoundSpeedInch(int temperature) { return 331.4 + 0.6 * (temperature - 50); }

// Example: type 33 with v = 150 stores 100, and type 26 with v below min stores min.
int StoredValue(int v, const NumEditParams &p)
{
    switch (p.type) {
    case 26:
    case 32:
    case 38: return LimI(v, p.min, p.max);
    case 33: return LimI(v, 0, 100);
    default: return v;
    }
}

namespace {

// The text of v; `limit` applies the limits of the types that show a limited value.
std::optional<std::string> FormatValue(int v, const NumEditParams &p, bool limit)
{
    // When limit is false (FormatHeld) the lambda returns v unchanged, so an out-of-range value
    // shows as itself.
    const auto lim = [v, limit](int lo, int hi) { return limit ? LimI(v, lo, hi) : v; };
    const double c = SoundSpeed(p.temperature);
    const double c2 = SoundSpeedInch(p.temperature);
    const std::string off = OffWord(p.chinese);
    const auto unitWord = [&](StrId word) -> std::string {
        // The unit word is looked up only when the params carry a non-empty unit; an empty unit
        // gives a bare number.
        return p.unit.empty() ? std::string() : Tr(word, p.chinese);
    };
    switch (p.type) {
    case 0:
    case 19:
        return Printf("%0.3f", DelayMs(v, p.max)) + unitWord(StrId::UnitMs);
    case 1:
        // c times ms over 1000 gives metres, and times 100 gives cm: at 346 m/s the top step's 20
        // ms shows 692 cm.
        return Printf("%0.0f", c * DelayMs(v, p.max) / 1000 * 100) + unitWord(StrId::UnitCm);
    case 2: {
        // Only the top step is converted with the c' speed.
        const double speed = v == p.max ? c2 : c;
        return Printf("%0.0f", speed * DelayMs(v, p.max) / 1000 * kInchPerMetre) + unitWord(StrId::UnitInch);
    }
    case 3:
        // p.max / 2 is integer division: with max 40 and scale 0.5, v = 20 shows "0.0" and v = 0
        // shows "-10.0".
        return Printf("%0.1f", (double(v) - p.max / 2) * p.scale);
    case 4:
        return Printf("%d", v);
    case 5:
        // Up to 6 the steps are tenths (0 gives 0.3ms and 6 gives 0.9ms); above that they are
        // whole ms (7 gives 1ms).
        return v > 6 ? Printf("%dms", v - 6) : Printf("%0.1fms", (double(v) + 3) * 0.1);
    case 6:
        return WithUnit(Printf("%d", v), p);
    case 7:
        // The added 0.05 is taken off again by Commit and ParseSilently.
        return Printf("%0.2f", v * p.scale + 0.05);
    case 8:
        return Printf("%dHz", v);
    case 9:
        return v == p.max ? std::string("20000Hz") : Printf("%dHz", v);
    case 10:
        return Printf("%0.1f", v * p.scale - p.offset);
    case 11: {
        // The Q the index stands for, beyond the table too (a device's index): the text says
        // what the device holds.
        const double q = QOfBandwidthIndex(v);
        // Q above 10 gets two decimals, any other Q three.
        return q > 10 ? Printf("%0.2f", q) : Printf("%0.3f", q);
    }
    case 12: {
        // The subtraction is done in long long so that v near INT_MIN cannot overflow: v = 75
        // gives "25C(77F)".
        const long long celsius = static_cast<long long>(v) - 50;
        const int fahrenheit = ToInt(double(celsius) * 1.8 + 32 + 0.5);
        return Printf("%lldC(%dF)", celsius, fahrenheit);
    }
    case 13:
        return WithUnit(Printf("%d%%", ToInt(v * p.scale)), p);
    case 14:
        return WithUnit(Printf("%.2f", v * 0.01), p);
    case 15:
        // Only max is applied here; a v below min shows as it is.
        return WithUnit(Printf("%d", v > p.max ? p.max : v), p);
    case 16:
        if (v == 0)
            return Printf("%0.4f", 0.0);
        if (v >= 1 && v <= 9615)
            return Printf("%0.4f", v * 0.0104);
        if (v == 9616)
            return Printf("%0.3f", 100.0);
        if (v > 9616)
            return Printf("%0.3f", 100 + (double(v) - 9616) * 0.021);
        // Reached only for a negative v.
        return Printf("%0.4f", v * 0.0104);
    case 17:
        return Printf("%0.3f", c2 * (v * 0.021) / 1000 * 100);
    case 18:
        return Printf("%0.3f", c2 * (v * 0.021) / 1000 * kFeetPerMetre);
    case 20:
        return WithUnit(Printf("%d", ToInt(v * p.scale)), p);
    case 21:
        return WithUnit(Printf("%.1f", v * 0.1), p);
    case 22:
        // Doubling in long long keeps a v near INT_MAX from overflowing.
        return WithUnit(Printf("%lld", 2LL * (v > p.max ? p.max : v)), p);
    case 23: {
        if (v == 0)
            return off;
        const double x = v * p.scale - p.offset;
        // A "dBu" unit gives whole numbers and any other unit one decimal.
        return p.unit == "dBu" ? Printf("%0.0fdBu", x) : Printf("%0.1fdB", x);
    }
    case 24:
        return Printf("%0.1fdBu", v * p.scale - p.offset);
    case 25:
        return v == p.min ? off : Printf("%0.0fdB", v * p.scale - p.offset);
    case 26: {
        const double x = lim(p.min, p.max) * p.scale - p.offset;
        // Here an empty unit selects dBu, the reverse of type 23's test.
        return p.unit.empty() ? Printf("%0.0fdBu", x) : Printf("%0.0fdB", x);
    }
    case 27:
        return WithUnit(Printf("%ddB", ToInt(v * p.scale)), p);
    case 28:
        return v == p.min ? std::string("20Hz") : v == p.max ? std::string("1000Hz") : Printf("%dHz", v);
    case 29:
        return v == p.min ? std::string("5000Hz") : v == p.max ? std::string("20000Hz") : Printf("%dHz", v);
    case 30:
        return v == p.max ? off : Printf("%0.1fdBu", v * p.scale - p.offset);
    case 31:
        // Example: 30 shows "R_70%" and 130 shows "L_30%"; anything above max gives an empty text.
        if (v <= 99)
            return Printf("R_%lld%%", 100LL - v);
        // The literal "OFF", not the language's off word.
        if (v == 100)
            return std::string("OFF");
        if (v <= p.max)
            return Printf("L_%lld%%", static_cast<long long>(v) - 100);
        return std::string();
    case 32: {
        const int lv = lim(p.min, p.max);
        if (lv == p.max)
            return off;
        const double x = lv * p.scale - p.offset;
        // 2.2 times 10 to the power x/20, so x = 0 shows "2.200Vpp"; Commit undoes this with 20 *
        // log10(x / 2.2).
        return Printf("%0.3fVpp", 2.2 * std::pow(10.0, x / 20));
    }
    case 33:
        return Printf("%d", lim(0, 100));
    case 38: {
        const double x = p.offset - lim(p.min, p.max) * p.scale;
        return p.unit.empty() ? Printf("%0.0fdBu", x) : Printf("%0.0fdB", x);
    }
    case 40:
        if (v == 1)
            return std::string("1:1");
        // Example: v = 21 gives 30 / 10 and 30 % 10, so "3.0:1"; v = 5 gives "1.4:1".
        return Printf("%lld.%lld:1", (v + 9LL) / 10, (v + 9LL) % 10);
    default:
        return std::nullopt;  // 34..37, 39 and unknown types keep the window text
    }
}

}  // namespace

std::optional<std::string> Format(int v, const NumEditParams &p) { return FormatValue(v, p, true); }

std::optional<std::string> FormatHeld(int v, const NumEditParams &p) { return FormatValue(v, p, false); }

CommitResult Commit(const std::string &text, int value, const NumEditParams &p)
{
    // The result for types without a rule: no re-show and no notification.
    CommitResult keep{value, false, false};
    const int t = p.type;
    const bool hasRule = (t >= 0 && t <= 11) || (t >= 13 && t <= 30) || t == 32 || t == 33 || t == 38;
    if (!hasRule)
        return keep;  // typed text stays, value unchanged

    // Each path below starts from a re-show and a notification with the old value; a path that
    // converts successfully overwrites the value.
    CommitResult done{value, true, true};
    const bool off = IsOffWord(text);
    const std::optional<double> a = ReadDouble(text);
    const std::optional<int> n = ReadInt(text);

    // Off words first: the decibel types and type 32 know an off value.
    if (off && IsDecibelType(t)) {
        // If the scale is 0 the value stays the same, but the edit still re-shows it and notifies.
        if (const auto v = DecibelValue(OffValue(t), p))
            done.value = *v;
        return done;
    }
    if (off && t == 32) {
        // Type 32 borrows type 10's decibel rule, which keeps min..max without type 38's
        // inversion.
        NumEditParams q = p;
        q.type = 10;
        if (const auto v = DecibelValue(12, q))
            done.value = *v;
        return done;
    }
    // A level in percent reads text that is not a number as 0.
    if (!a && t == 33) {
        done.value = 0;
        return done;
    }
    // Anything else that is not a number keeps the value and shows its text again.
    if (!a)
        return CommitResult{value, true, false};

    const double c = SoundSpeed(p.temperature);
    const double c2 = SoundSpeedInch(p.temperature);
    const int h = p.max / 2;
    double x = *a;

    switch (t) {
    case 0:
    case 19:
        // A negative number gives min and 20 or more gives max, the same top step DelayMs shows as
        // 20 ms; anything between is cut to whole steps.
        done.value = x < 0 ? p.min : x >= 20 ? p.max : Cut(x / g_dDelayStepMs);
        break;
    case 1: {
        const double d = Lim(x / 100, 0, c * 20 / 1000);
        const double ms = d * 1000 / c;
        done.value = ms >= 20 ? p.max : Round(ms / g_dDelayStepMs);
        break;
    }
    case 2: {
        const double in = Lim(x, 0, c2 * 20 / 1000 * kInchPerMetre);
        const double ms = in / kInchPerMetre * 1000 / c2;
        done.value = ms >= 20 ? p.max : Round(ms / g_dDelayStepMs);
        break;
    }
    case 3:
        if (p.scale == 0)
            return CommitResult{value, true, false};
        // Example: with max 40, min 0 and scale 0.5, h = 20 and x is limited to [-10, 10]; a typed
        // 2.5 gives 20 + 5 = 25.
        x = Lim(x, (double(p.min) - h) * p.scale, h * p.scale);
        done.value = Cut(h + x / p.scale);
        break;
    case 4:
    case 8:
    case 9:
    case 28:
    case 29:
    case 6:
        // These types read the integer: "12.7" gives 12, and ".5", which has no leading digit,
        // gives 0 before the range clamp.
        done.value = LimI(n.value_or(0), p.min, p.max);
        break;
    case 5:
        // After the limit, a number between 0.9 and 1 takes neither branch, so the old value is
        // kept and still re-shown and notified.
        x = Lim(x, 0.3, double(p.max) - 6);
        if (x >= 0.3 && x <= 0.9)
            done.value = Cut((x - 0.3) / 0.1);
        if (x >= 1 && x <= p.max)
            done.value = ToInt(std::trunc(x + 1e-9) + 6);
        break;
    case 7:
        if (p.scale == 0)
            return CommitResult{value, true, false};
        x = Lim(x, 0.05, 3.0);
        // Example: with scale 0.01, a typed 1.05 gives (1.0000011) * 100, which cuts to 100.
        done.value = Cut((x - 0.05 + 0.0000011) * (1 / p.scale * 10) / 10);
        break;
    case 10:
    case 23:
    case 24:
    case 25:
    case 26:
    case 30:
    case 38:
        if (const auto v = DecibelValue(x, p))
            done.value = *v;
        break;
    case 11:
        // The last table entry is taken as the low limit and the first as the high one.
        done.value = FindQIndex(Lim(x, g_QTable[kQLast], g_QTable[0]));
        break;
    case 13:
    case 20:
    case 27:
        if (p.scale == 0)
            return CommitResult{value, true, false};
        x = Lim(x, p.min * p.scale, p.max * p.scale);
        // Example: with scale 0.5, a typed 3.7 gives 7.4, which cuts to 7.
        done.value = Cut(x / p.scale);
        break;
    case 14:
    case 21: {
        const double s = t == 14 ? 0.01 : 0.1;
        // Example: type 14 with a typed 1.234 gives 123.
        done.value = Cut(Lim(x, p.min * s, p.max * s) / s);
        break;
    }
    case 15:
    case 22:
        // Type 22 halves what was typed, undoing Format's doubling: a typed 10 gives 5.
        done.value = Cut(Lim(t == 22 ? x / 2 : x, p.min, p.max));
        break;
    case 16:
        done.value = LimI(LongTimeValue(x), p.min, p.max);
        break;
    case 17: {
        const double d = Lim(x / 100, 0, c2 * 8400 / 1000);
        done.value = Round(d * 1000 / c2 / 0.021);
        break;
    }
    case 18: {
        const double ft = Lim(x, 0, c2 * 8400 / 1000 * kFeetPerMetre);
        done.value = Round(ft / kFeetPerMetre * 1000 / c2 / 0.021);
        break;
    }
    case 32: {
        // A level in Vpp; 0 or below has no logarithm and means the lowest level.
        const double dbu = x > 0 ? 20 * std::log10(x / 2.2) : p.min * p.scale - p.offset;
        NumEditParams q = p;
        q.type = 10;
        if (const auto v = DecibelValue(dbu, q))
            done.value = *v;
        break;
    }
    case 33:
        // The integer is read, so "55.9" gives 55.
        done.value = LimI(n.value_or(0), 0, 100);
        break;
    default:
        return keep;
    }
    return done;
}

// Compared with Commit: a number beyond a rule's bounds gives nothing instead of being clamped, an
// off word counts only for the decibel types, text with no number gives nothing for every type,
// and type 32 has no rule here.
std::optional<int> ParseSilently(const std::string &text, int value, const NumEditParams &p)
{
    (void)value;
    const int t = p.type;
    const bool off = IsOffWord(text);
    if (off && IsDecibelType(t))
        return DecibelValue(OffValue(t), p);
    const std::optional<double> a = ReadDouble(text);
    if (!a)
        return std::nullopt;
    const std::optional<int> n = ReadInt(text);
    const double x = *a;
    const double c = SoundSpeed(p.temperature);
    const double c2 = SoundSpeedInch(p.temperature);
    const int h = p.max / 2;
    const auto in = [](double v, double lo, double hi) { return v >= lo && v <= hi; };

    switch (t) {
    case 0:
    case 19:
        if (!in(x, 0, t == 0 ? 20 : 60))
            return std::nullopt;
        // Unlike Commit, this rounds; type 19 accepts up to 60, but only exactly 20 gives max.
        return x == 20 ? p.max : Round(x / g_dDelayStepMs);
    case 1: {
        const double d = x / 100;
        if (!in(d, 0, c * 20 / 1000))
            return std::nullopt;
        const double ms = d * 1000 / c;
        return ms >= 20 ? p.max : Round(ms / g_dDelayStepMs);
    }
    case 2: {
        if (!in(x, 0, c2 * 20 / 1000 * kInchPerMetre))
            return std::nullopt;
        const double ms = x / kInchPerMetre * 1000 / c2;
        return ms >= 20 ? p.max : Round(ms / g_dDelayStepMs);
    }
    case 3:
        if (p.scale == 0 || !in(x, (double(p.min) - h) * p.scale, h * p.scale))
            return std::nullopt;
        return Cut(h + x / p.scale);
    case 4:
    case 8:
    case 9:
    case 28:
    case 29:
        // The integer must be present and inside the range: a "5000" above max gives nothing.
        if (!n || *n < p.min || *n > p.max)
            return std::nullopt;
        return *n;
    case 5: {
        std::optional<int> r;
        // A number between 0.9 and 1 leaves r empty.
        if (in(x, 0.3, 0.9))
            r = Cut((x - 0.3) / 0.1);
        if (in(x, 1, p.max))
            r = ToInt(std::trunc(x + 1e-9) + 6);
        return r;
    }
    case 6:
        // Types 6 and 33 clamp here too, as Commit does.
        return LimI(n.value_or(0), p.min, p.max);
    case 7:
        if (p.scale == 0 || !in(x, 0.05, 3))
            return std::nullopt;
        return Cut((x - 0.05) * (1 / p.scale * 10) / 10);
    case 10:
    case 23:
    case 24:
    case 25:
    case 26:
    case 30:
    case 38:
        // The decibel types clamp through DecibelValue and give nothing only for a zero scale.
        return DecibelValue(x, p);
    case 11:
        if (!in(x, g_QTable[kQLast], g_QTable[0]))
            return std::nullopt;
        return FindQIndex(x);
    case 13:
    case 20:
    case 27:
        if (p.scale == 0 || !in(x, p.min * p.scale, p.max * p.scale))
            return std::nullopt;
        return Cut(x / p.scale);
    case 14:
    case 21: {
        const double s = t == 14 ? 0.01 : 0.1;
        if (!in(x, p.min * s, p.max * s))
            return std::nullopt;
        return Cut(x / s);
    }
    case 15:
    case 22: {
        const double v = t == 22 ? x / 2 : x;
        if (!in(v, p.min, p.max))
            return std::nullopt;
        return Cut(v);
    }
    case 16:
        // The typed time is bounded to 0..8400 before LongTimeValue converts it.
        if (!in(x, 0, 8400))
            return std::nullopt;
        return LimI(LongTimeValue(x), p.min, p.max);
    case 17: {
        const double d = x / 100;
        if (!in(d, 0, c2 * 8400 / 1000))
            return std::nullopt;
        return Round(d * 1000 / c2 / 0.021);
    }
    case 18:
        if (!in(x, 0, c2 * 8400 / 1000 * kFeetPerMetre))
            return std::nullopt;
        return Round(x / kFeetPerMetre * 1000 / c2 / 0.021);
    case 33:
        return LimI(n.value_or(0), 0, 100);
    default:
        return std::nullopt;
    }
}

}  // namespace numedit
