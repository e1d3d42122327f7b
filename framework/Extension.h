#pragma once
#include <chrono>
#include <cstdint>
#include <functional>
#include <future>
#include <limits>
#include <span>
#include <string>
#include <type_traits>

#include <glm/glm.hpp>

#include "engine/world/Engine.h"
#include "framework/Define.h"
#include "framework/UI_Base.h"

namespace eng {
class ParticleSystem;
class RectTransform;
class Graphic;
class Button;
struct PointerEventData;
}  // namespace eng

// Operations that read as members of the types they take.
class Extension {
public:
    template <class T>
    static T* GetOrAddComponent(eng::GameObject* go) {
        if (!go) return nullptr;
        return go->GetOrAddComponent<T>();
    }

    // Sums from 0 in order. Integer sums wrap on overflow (two's complement), as unsigned arithmetic does.
    static int32_t Sum(std::span<const int32_t> values);
    static float Sum(std::span<const float> values);
    static double Sum(std::span<const double> values);
    // Sum ÷ count; an empty sequence gives NaN. The integer form divides in single precision.
    static float Average(std::span<const int32_t> values);
    static float Average(std::span<const float> values);
    static double Average(std::span<const double> values);

    // Set one coordinate of the world position, the other two unchanged.
    static void SetPositionX(eng::Transform& t, float x);
    static void SetPositionY(eng::Transform& t, float y);
    static void SetPositionZ(eng::Transform& t, float z);
    // Set one coordinate of a UI rectangle's anchored 3D position.
    static void SetPositionX(eng::RectTransform& t, float x);
    static void SetPositionY(eng::RectTransform& t, float y);
    static void SetPositionZ(eng::RectTransform& t, float z);
    // Sets the alpha of a UI graphic's colour; red, green and blue stay.
    static void SetAlpha(eng::Graphic& graphic, float alpha);

    // Plays (stops) the system and every particle system on active objects under it, in component order.
    static void PlayAllParticle(eng::ParticleSystem& ps);
    static void StopAllParticle(eng::ParticleSystem& ps);

    // Waits on the main thread for the result, then runs the action: with the result when it takes one
    // (a plain lambda or function will do), else without. When the work failed the action does not
    // run and the failure is written to the exception log, once.
    template <class T, class F>
    static void OnComplete(std::shared_future<T> task, F action) {
        std::function<void(T)> run;
        if constexpr (std::is_invocable_v<F&, T>) {
            run = std::move(action);
        } else {
            static_assert(std::is_invocable_v<F&>, "the action takes the task's result or nothing");
            run = [a = std::move(action)](T) mutable { a(); };
        }
        eng::Engine::Get().StartTask(WaitAndRun<T>(std::move(task), std::move(run)), "OnComplete");
    }
    // Replaces the click listeners that code gave `button` with `action`; with `isAni` the button gets
    // the press animation "ButtonAnimation" and one light haptic is requested now.
    static void AddButtonEvent(eng::Button* button, std::function<void()> action, bool isAni = true);
    // Same as UI_Base::BindEvent, every form.
    template <class... A>
    static void BindEvent(eng::GameObject* go, A&&... args) {
        UI_Base::BindEvent(go, std::forward<A>(args)...);
    }

    // Discards a task's result.
    template <class T>
    static void Forget(const std::shared_future<T>&) {}

private:
    template <class T>
    static bool IsReady(const std::shared_future<T>& task) {
        return task.wait_for(std::chrono::seconds(0)) == std::future_status::ready;
    }
    template <class T>
    static eng::Routine WaitAndRun(std::shared_future<T> task, std::function<void(T)> action) {
        co_await eng::WaitUntil(&IsReady<T>, task);
        action(task.get());
    }
};
