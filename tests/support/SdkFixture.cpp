/*
 * Sets up the SDK on a fresh engine with a fixed clock, and lets tests place settings assets and
 * read the calls recorded in the journal.
 */
#include "tests/support/SdkFixture.h"

#include "engine/assets/Assets.h"
#include "engine/core/Journal.h"
#include "sdk/SdkState.h"

namespace test {

SdkTest::SdkTest() {
    Vellumark::SdkState::NewProcess();
    Vellumark::CorvessaSettings::RegisterKind();
    engine().Service<eng::Assets>().SetRoot(assetsDir_.path());
    eng::SetCurrentClock(&clock_);
    // Cleared last, so entries written during the setup above are not counted as the test's own.
    eng::Journal::Clear();
}

SdkTest::~SdkTest() {
    Vellumark::SdkState::NewProcess();
    // The clock is a member and dies after this body, so the global pointer to it is dropped here.
    eng::SetCurrentClock(nullptr);
}

std::shared_ptr<Vellumark::CorvessaSettings> SdkTest::AddSettings(const std::string& resourcePath,
                                                                  Vellumark::LogLevel level) {
    auto settings = std::make_shared<Vellumark::CorvessaSettings>();
    settings->logLevel = level;
    engine().Service<eng::Assets>().AddAt(typeid(Vellumark::CorvessaSettings), resourcePath, settings);
    return settings;
}

std::vector<nlohmann::json> SdkTest::Calls(const std::string& channel) {
    return eng::Journal::Entries(channel);
}

}  // namespace test
