/*
 * Implements the shared helpers: a cache of wait objects keyed by float, a bounded random draw,
 * haptics, conversions between screen and world points, and particle control. The cache is the
 * only state kept here, and it grows by one entry for each new duration. The other helpers work on
 * their arguments and on the engine's current camera, random source or settings.
 */
#include "framework/Util.h"

#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>

#include "engine/platform/Haptics.h"
#include "engine/render/Camera.h"
#include "engine/render/ParticleSystem.h"
#include "framework/DataManager.h"
#include "framework/Extension.h"
#include "framework/Managers.h"

size_t Util::FloatKeyHash::operator()(float f) const {
    // 0 and -0 are one key, and so is every NaN.
    if (f == 0.0f) f = 0.0f;
    // NaNs can differ in their bits, and the hash is taken from the bits, so all are replaced by
    // one pattern to match FloatKeyEq.
    if (std::isnan(f)) f = std::numeric_limits<float>::quiet_NaN();
    return std::hash<uint32_t>()(std::bit_cast<uint32_t>(f));
}

bool Util::FloatKeyEq::operator()(float a, float b) const {
    // NaN never equals itself; without the second test a NaN key would never be found again.
    return a == b || (std::isnan(a) && std::isnan(b));
}

std::unordered_map<float, std::unique_ptr<eng::WaitForSeconds>, Util::FloatKeyHash, Util::FloatKeyEq>&
Util::waitDic() {
    static std::unordered_map<float, std::unique_ptr<eng::WaitForSeconds>, FloatKeyHash, FloatKeyEq> dic;
    return dic;
}

const eng::WaitForSeconds* Util::WaitGet(float seconds) {
    auto& dic = waitDic();
    auto it = dic.find(seconds);
    if (it != dic.end()) return it->second.get();
    auto wait = std::make_unique<eng::WaitForSeconds>(eng::WaitForSeconds{seconds});
    const eng::WaitForSeconds* raw = wait.get();
    // The map owns the object through a pointer, so a rehash moves only that pointer and addresses
    // handed out earlier stay valid. Nothing here erases entries.
    dic.emplace(seconds, std::move(wait));
    return raw;
}

eng::GameObject* Util::FindChild(eng::GameObject* go, std::string_view name, bool recursive) {
    // Searching for the transform means that no name match is passed over for lack of the
    // component.
    eng::Transform* t = FindChild<eng::Transform>(go, name, recursive);
    return t ? &t->gameObject() : nullptr;
}

int Util::DistributionRandom(int middleValue, float range, int variance) {
    // Written as a negated test so that a NaN range is turned away too.
    if (!(range >= 0) || variance > 9) return middleValue;
    const int v = variance > 1 ? variance : 1;
    // The limit of 9 on variance keeps this power within int32_t: 10^9 fits, 10^10 would not.
    const float base = static_cast<float>(static_cast<int32_t>(std::pow(10.0, v)));
    const float low = static_cast<float>(middleValue) - range;
    const float high = static_cast<float>(middleValue) + range;
    eng::Random& random = eng::Engine::Get().random();
    for (;;) {
        const float u = random.Range(0.0f, 1.0f);
        const float q = u / (1.0f - u);
        // The log of the odds in base 10^v. With middleValue 50, range 10 and u = 0.9, q is 9: v =
        // 1 gives l of about 0.954 and x of about 59.5, returned as 59; v = 2 halves l, giving 54.
        // A u of 0 or 1 makes l infinite, and that draw is redrawn below.
        const float l =
            static_cast<float>(std::log(static_cast<double>(q)) / std::log(static_cast<double>(base)));
        const float x = static_cast<float>(middleValue) + l * range;
        // Converting a value outside the int range is undefined: such draws are redrawn, like the
        // ones that land outside the interval.
        if (!std::isfinite(x) || x < -2147483648.0f || x >= 2147483648.0f) continue;
        // The cast drops the fraction before the interval test, so with an upper bound of 60 a
        // draw of 60.9 becomes 60 and is accepted.
        const int result = static_cast<int>(x);
        const float r = static_cast<float>(result);
        if (r < low || r > high) continue;
        return result;
    }
}

void Util::Haptic(int power) {
    if (!Managers::Data()->UseHaptic()) return;
    switch (power) {
        case 2: eng::Haptics::Play(eng::HapticPreset::MediumImpact); break;
        case 3: eng::Haptics::Play(eng::HapticPreset::HeavyImpact); break;
        default: eng::Haptics::Play(eng::HapticPreset::LightImpact); break;
    }
}

glm::vec3 Util::UiToRealPos(glm::vec2 pos) {
    eng::Camera* cam = eng::Camera::main();
    if (!cam) return glm::vec3(0);
    return cam->ScreenToWorldPoint(glm::vec3(pos.x, pos.y, (cam->nearClipPlane + cam->farClipPlane) * 0.5f));
}

glm::vec2 Util::RealPosToUi(glm::vec3 pos) {
    eng::Camera* cam = eng::Camera::main();
    if (!cam) return glm::vec2(0);
    glm::vec3 s = cam->WorldToScreenPoint(pos);
    return {s.x, s.y};
}

void Util::ParticleStart(eng::GameObject* go) {
    if (!eng::Ref<eng::GameObject>(go)) return;
    if (auto* ps = go->GetComponent<eng::ParticleSystem>()) Extension::PlayAllParticle(*ps);
}

void Util::ParticleStop(eng::GameObject* go) {
    if (!eng::Ref<eng::GameObject>(go)) return;
    if (auto* ps = go->GetComponent<eng::ParticleSystem>()) Extension::StopAllParticle(*ps);
}
