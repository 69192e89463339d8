// What `--open` and the instance channel accept, and what reaches the log.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/IncomingURL.h"

using namespace qp;

TEST(IncomingURL, RefusesWhatNoRedirectLooksLike) {
    struct Case {
        std::string url;
        std::string saysPart;  // empty: accepted
    };
    const std::vector<Case> cases = {
        {"fb000000000000000://authorize/#access_token=abc&expires_in=60", ""},
        {"https://example.org/a?b=c", ""},
        {"x-y.z+w:rest", ""},
        {std::string("fb1://") + std::string(kMaxIncomingURLLength - 6, 'a'), ""},
        {"", "no scheme"},
        {"authorize/#access_token=secret", "no scheme"},
        {"://authorize", "no scheme"},
        {"1fb://authorize", "no scheme"},
        {"fb 1://authorize", "no scheme"},
        {std::string("fb1://") + std::string(kMaxIncomingURLLength - 5, 'a'), "at most 8192"},
        {"fb1://authorize/#a=b\nc", "control character at byte 21"},
        {std::string("fb1://a\0b", 9), "control character at byte 8"},
        {"fb1://a\x7f", "control character"},
        {"fb1://a\tb", "control character"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.url.substr(0, 60));
        const auto problem = incomingURLProblem(c.url);
        if (c.saysPart.empty()) {
            EXPECT_FALSE(problem) << *problem;
        } else {
            ASSERT_TRUE(problem);
            EXPECT_NE(problem->find(c.saysPart), std::string::npos) << *problem;
        }
    }
    // A pasted secret without a scheme is not repeated back.
    EXPECT_EQ(incomingURLProblem("access_token=secret")->find("secret"), std::string::npos);
}

TEST(IncomingURL, LogFormHidesEveryTokenAndCode) {
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"fb1://authorize/#access_token=SECRET&expires_in=5183999",
         "fb1://authorize/#access_token=<redacted>&expires_in=5183999"},
        {"fb1://authorize/?code=SECRET&state=SECRET2",
         "fb1://authorize/?code=<redacted>&state=<redacted>"},
        {"fb1://authorize/?error=access_denied&error_code=SECRET#_=_",
         "fb1://authorize/?error=access_denied&error_code=<redacted>#_=<redacted>"},
        {"fb1://authorize/#SECRET", "fb1://authorize/#<redacted>"},
        {"fb1://authorize/?a=SECRET;b=SECRET&&c",
         "fb1://authorize/?a=<redacted>;b=<redacted>&&<redacted>"},
        {"https://user:SECRET@example.org/p?q=SECRET",
         "https://<redacted>@example.org/p?q=<redacted>"},
        {"fb1://authorize", "fb1://authorize"},
        {"fb1://authorize/?", "fb1://authorize/?"},
        {"fb1://authorize/#access_token=SECRET?x=1", "fb1://authorize/#access_token=<redacted>"},
    };
    for (const auto& [url, logged] : cases) {
        SCOPED_TRACE(url);
        const std::string redacted = redactedURL(url);
        EXPECT_EQ(redacted, logged);
        EXPECT_EQ(redacted.find("SECRET"), std::string::npos);
    }
}
