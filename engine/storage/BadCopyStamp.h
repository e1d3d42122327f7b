#pragma once
#include <string>

namespace eng {

// The engine clock's date and time as "20261227T181500": names the copy a store file that cannot be
// read is moved aside to ("save.json.bad-20261227T181500").
std::string BadCopyStamp();

}  // namespace eng
