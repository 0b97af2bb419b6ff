// An answer's headers as the clients hand them up: the desktop's keep the service's spelling
// ("Date"), a browser's come in lower case ("date"); the game asks for either the same way.
#include <gtest/gtest.h>

#include "engine/http_client.h"

namespace {

TEST(HttpResponse, AHeaderIsFoundByItsNameInAnyCase) {
    engine::HttpResponse res;
    res.headers = {{"content-type", "application/json"}, {"Date", "Wed, 23 Dec 2026 04:26:40 GMT"},
                   {"X-Date", "no"}, {"date", "a second Date is not read"}};
    const std::pair<const char*, const char*> cases[] = {
        {"Date", "Wed, 23 Dec 2026 04:26:40 GMT"}, {"date", "Wed, 23 Dec 2026 04:26:40 GMT"},
        {"DATE", "Wed, 23 Dec 2026 04:26:40 GMT"}, {"Content-Type", "application/json"},
        {"Dat", ""},                               {"Dates", ""},
        {"", ""},
    };
    for (const auto& [name, value] : cases) EXPECT_EQ(res.Header(name), value) << name;
    EXPECT_EQ(engine::HttpResponse().Header("Date"), "") << "no answer, no headers";
}

}  // namespace
