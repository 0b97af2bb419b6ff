// Config: the reward records — level stars, star chest, spin clock and daily gifts.
#include <algorithm>
#include <charconv>
#include <climits>

#include "data/chest_rewards.h"
#include "data/config.h"
#include "data/config_store.h"
#include "data/trusted_clock.h"
#include "engine/device_clock.h"
#include "engine/log.h"

using config_store::ReadInt;
using config_store::ReportTampered;
using config_store::WriteInt;

namespace {

// A last spin further than this from the epoch was not written by any real clock; the bound
// also keeps "last spin + TIME_SPIN" far from overflowing wherever it is computed.
constexpr int64_t kSpinTimeLimit = int64_t(1) << 40;  // about 35,000 years of seconds

// Decimal digits with an optional minus sign, nothing else, within 64 bits.
std::optional<int64_t> ParseDecimal64(std::string_view s) {
    if (s.empty() || s == "-") return std::nullopt;
    const size_t start = s[0] == '-' ? 1 : 0;
    for (size_t i = start; i < s.size(); ++i)
        if (s[i] < '0' || s[i] > '9') return std::nullopt;
    int64_t v = 0;
    const auto [ptr, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
    if (ec != std::errc() || ptr != s.data() + s.size()) return std::nullopt;
    return v;
}

std::string Shorten(std::string_view s) {
    return s.size() > 32 ? std::string(s.substr(0, 29)) + "..." : std::string(s);
}

// The stored last spin; nullopt (with one line) when it was tampered with.
std::optional<int64_t> ReadSpinStamp() {
    using K = Config;
    const std::optional<std::string> text = config_store::ReadText(K::SPIN_LASTTIME);
    if (!text) return 0;
    const std::optional<int64_t> v = ParseDecimal64(*text);
    if (!v) {
        ReportTampered(K::SPIN_LASTTIME, "\"" + Shorten(*text) + "\" is not a decimal integer", "using 0");
        return std::nullopt;
    }
    if (*v > kSpinTimeLimit || *v < -kSpinTimeLimit) {
        ReportTampered(K::SPIN_LASTTIME, std::to_string(*v) + " is no plausible time", "using 0");
        return std::nullopt;
    }
    return v;
}

}  // namespace

// ---- Spin clock ------------------------------------------------------------------------

int64_t Config::GetTimeStamp() { return trusted_clock::NowUnixSeconds() - TIMESTAMP_EPOCH_UNIX; }

void Config::SetSpin_LastTime() {
    config_store::WriteText(SPIN_LASTTIME, std::to_string(GetTimeStamp()));
    OnChangeSpin_LastTime.Emit();
}

int64_t Config::GetSpinLastTime() {
    const int64_t stamp = ReadSpinStamp().value_or(0);
    // A spin stamped after the device clock stays a spin of that moment: setting the clock back
    // and forth never brings the next one sooner. Only a trusted clock can say that the stamp
    // was written by a wrong one; then it counts as now.
    if (trusted_clock::IsKnown()) return std::min(stamp, GetTimeStamp());
    return stamp;
}

// Due from the second the wait has run out: the spin button's countdown reaches zero then.
bool Config::CheckSpinAvaiable() { return GetTimeStamp() >= GetSpinLastTime() + TIME_SPIN; }

int64_t Config::GetSpinWaitLeft() {
    const int64_t left = GetSpinLastTime() + TIME_SPIN - GetTimeStamp();
    return left > 0 ? left : 0;
}

// ---- Star chest ------------------------------------------------------------------------

void Config::SetChestCountStar(int countStar) { WriteInt(CHEST_STAR, countStar < CHEST_STAR_MAX ? countStar : CHEST_STAR_MAX); }

int Config::GetChestCountStar() {
    // The chest only gains stars from wins and is emptied to 0, so anything below is outside data.
    return ReadInt(CHEST_STAR, 0, 0, CHEST_STAR_MAX);
}

std::vector<ConfigItemShopData> Config::GetChestRewards() {
    const std::optional<std::string> text = config_store::ReadText(CHEST_REWARDS);
    if (!text) return {};
    std::string problem;
    std::vector<ConfigItemShopData> rewards = DecodeChestRewards(*text, problem);
    if (rewards.empty()) ReportTampered(CHEST_REWARDS, problem, "the rewards are drawn anew");
    return rewards;
}

void Config::SetChestRewards(const std::vector<ConfigItemShopData>& rewards) {
    config_store::WriteText(CHEST_REWARDS, EncodeChestRewards(rewards));
}

void Config::ClearChestRewards() { config_store::Remove(CHEST_REWARDS); }

// ---- Level stars -----------------------------------------------------------------------

void Config::SetLevelStar(int level, int star) {
    // The saved form has no signs, and only real levels are played to a win.
    if (level < 1 || level > MAX_LEVEL || star < 0) {
        engine::log::Err("Config", "SetLevelStar: level {} with {} stars cannot be recorded; ignored", level, star);
        return;
    }
    const int* known = currDic_LevelStars.Find(level);
    if (!known || *known < star) currDic_LevelStars.Set(level, star);
    const std::string json = EncodeLevelStars(currDic_LevelStars);
    engine::log::Info("Config", "{}", json);
    config_store::WriteText(LEVEL_STAR, json);
}

void Config::GetLevelStar() {
    currDic_LevelStars.Clear();
    const std::optional<std::string> text = config_store::ReadText(LEVEL_STAR);
    if (!text) return;
    const LevelStarsDecodeReport report = DecodeLevelStars(*text, MAX_LEVEL, currDic_LevelStars);
    if (report.notArray) {
        ReportTampered(LEVEL_STAR, report.firstProblem, "no stars read");
    } else if (report.skipped > 0) {
        ReportTampered(LEVEL_STAR,
                       fmt::format("{} element(s) ignored, first: {}", report.skipped, report.firstProblem),
                       fmt::format("{} level(s) read", currDic_LevelStars.Size()));
    }
}

int Config::LevelStar(int level) { return currDic_LevelStars.StarsOf(level); }

int Config::GetCountStars() { return currDic_LevelStars.Sum(); }

// ---- Daily gifts -----------------------------------------------------------------------

int Config::GetCurrDayTime() {
    const engine::device_clock::DateTime now = engine::device_clock::LocalFromUnix(trusted_clock::NowUnixSeconds());
    return now.year * 10000 + now.dayOfYear;
}

bool Config::IsDayCode(int code) {
    // 0 is "never taken"; otherwise a year from 1 on and a day of the year 1..366.
    const int day = code % 10000;
    return code == 0 || (code >= 10000 && day >= 1 && day <= 366);
}

int Config::GetDayCode(std::string_view key) {
    const int code = ReadInt(key, 0, 0, INT_MAX);
    if (!IsDayCode(code)) {
        ReportTampered(key, fmt::format("{} is no day code", code), "using 0");
        return 0;
    }
    // A day after today (the clock was set back) stays that day: the gift comes back when the
    // clock passes it, so no clock trip pays twice. With a trusted clock such a day was written by
    // a wrong clock and counts as today.
    if (trusted_clock::IsKnown()) return std::min(code, GetCurrDayTime());
    return code;
}

void Config::SetDayCode(std::string_view key) { WriteInt(key, GetCurrDayTime()); }

void Config::SetDaily_FreeCoin() { SetDayCode(DAILY_FREECOIN); }
int Config::GetDaily_FreeCoin() { return GetDayCode(DAILY_FREECOIN); }
bool Config::CheckDaily_FreeCoin() { return GetDaily_FreeCoin() < GetCurrDayTime(); }
int64_t Config::GetDaily_FreeCoin_WaitLeft() {
    return CheckDaily_FreeCoin() ? 0 : GetSecondsToDayAfter(GetDaily_FreeCoin());
}

void Config::SetDaily_VideoCoin() { SetDayCode(DAILY_VIDEOCOIN); }
int Config::GetDaily_VideoCoin() { return GetDayCode(DAILY_VIDEOCOIN); }
bool Config::CheckDaily_VideoCoin() { return GetDaily_VideoCoin() < GetCurrDayTime(); }
int64_t Config::GetDaily_VideoCoin_WaitLeft() {
    if (CheckDaily_VideoCoin() || GetDaily_VideoCoin_Count() > 0) return 0;
    return GetSecondsToDayAfter(GetDaily_VideoCoin());
}

int Config::GetDaily_VideoCoin_Count() {
    // The count is refilled to the daily maximum and only counts down.
    return ReadInt(DAILY_VIDEOCOIN_COUNT, DAILY_VIDEOCOIN_MAX, 0, DAILY_VIDEOCOIN_MAX);
}

void Config::SetDaily_VideoCoin_Count(int count) { WriteInt(DAILY_VIDEOCOIN_COUNT, count); }

void Config::SetDaily_VideoCoin_AddCount() {
    const int count = GetDaily_VideoCoin_Count();
    if (count > 0) SetDaily_VideoCoin_Count(count - 1);
}

void Config::SetDaily_FreeRevive() { SetDayCode(DAILY_FREEREVIVE); }
int Config::GetDaily_FreeRevive() { return GetDayCode(DAILY_FREEREVIVE); }
bool Config::CheckDaily_FreeRevive() { return true; }

int64_t Config::GetSecondsToNextDay() { return GetSecondsToDayAfter(GetCurrDayTime()); }

int64_t Config::GetSecondsToDayAfter(int dayCode) {
    namespace clock = engine::device_clock;
    clock::DateTime midnight;
    midnight.year = dayCode / 10000;
    midnight.month = 1;
    midnight.day = dayCode % 10000 + 1;  // mktime carries day 367 of January into the next year
    const int64_t left = clock::UnixFromLocal(midnight) - trusted_clock::NowUnixSeconds();
    return left > 0 ? left : 1;
}

// ---- Stamps and the trusted clock -------------------------------------------------------

void Config::TakeServiceTime(std::string_view httpDate) {
    if (!trusted_clock::LearnFromDate(httpDate)) return;
    // Stamps later than the service's now were written by a wrong clock: stored as now, in one
    // write, so that the player stays freed on the next run, online or not.
    const int64_t now = GetTimeStamp();
    const int today = GetCurrDayTime();
    const Transaction settle;
    if (const std::optional<int64_t> spin = ReadSpinStamp(); spin && *spin > now) {
        engine::log::Info("Config", "stored \"{}\": {} is later than the service's clock ({}); stored as now",
                          SPIN_LASTTIME, *spin, now);
        config_store::WriteText(SPIN_LASTTIME, std::to_string(now));
    }
    for (const std::string_view key : {DAILY_FREECOIN, DAILY_VIDEOCOIN, DAILY_FREEREVIVE}) {
        const int code = ReadInt(key, 0, 0, INT_MAX);
        if (!IsDayCode(code) || code <= today) continue;
        engine::log::Info("Config", "stored \"{}\": day {} is after the service's today ({}); stored as today", key,
                          code, today);
        WriteInt(key, today);
    }
}

// ---- Formatting ------------------------------------------------------------------------

std::string Config::FormatTime(int time) {
    // Widened so that the most negative time has a magnitude; each field keeps its sign and
    // at least two digits, as a countdown would show it.
    const int64_t t = time;
    const int64_t h = t / 3600, m = (t % 3600) / 60, s = t % 60;
    auto field = [](int64_t v) { return v < 0 ? fmt::format("-{:02}", -v) : fmt::format("{:02}", v); };
    return field(h) + ":" + field(m) + ":" + field(s);
}
