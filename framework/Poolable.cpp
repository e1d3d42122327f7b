/*
 * Ends a handed-out instance's lifetime by waiting in a routine and then releasing it through
 * ResourceManager; marking the instance unused cancels that routine.
 */
#include "framework/Poolable.h"

#include "framework/Managers.h"
#include "framework/ResourceManager.h"
#include "framework/Util.h"

void Poolable::SetIsUsing(bool value) {
    _isUsing = value;
    if (!value && timerCor) StopRoutine(timerCor);
}

void Poolable::Timer(float timer) {
    // Written as a negated test so that NaN becomes 0 too.
    if (!(timer > 0)) timer = 0;
    timerCor = StartRoutine(TimerCor(timer));
}

eng::Routine Poolable::TimerCor(float timer) {
    co_await Util::WaitGet(timer);
    Managers::Resource()->Destroy(&gameObject());
}
