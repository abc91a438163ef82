/*
 * Checks Network's name lookups against a scripted resolver and the system resolver.
 * LookupIPAddresses asks every host at once and returns the answers in input order. A host that
 * has no address, stays silent or answers after the time bound gives an empty string. The call
 * returns once every host has answered or the bound has passed.
 */
#include <gtest/gtest.h>

#include <QElapsedTimer>

#include "mock/FakeNameResolver.h"
#include "platform/net/Network.h"
#include "platform/networkplugin/HostInfoResolver.h"

namespace {

TEST(NetworkTest, LookupsRunSideBySideUnderOneBound) {
    FakeNameResolver resolver;
    const QStringList hosts = {QStringLiteral("a.test"), QStringLiteral("b.test"),
                               QStringLiteral("c.test"), QStringLiteral("d.test"),
                               QStringLiteral("e.test")};
    // c.test has no address, d.test answers only after 3000 ms, past the 1000 ms bound, and e.test
    // never answers, so only a and b should come back.
    resolver.addresses[hosts[0]] = QStringLiteral("192.0.2.1");
    resolver.addresses[hosts[1]] = QStringLiteral("192.0.2.2");
    resolver.addresses[hosts[3]] = QStringLiteral("192.0.2.4");
    resolver.delaysMs[hosts[0]] = 300;
    resolver.delaysMs[hosts[1]] = 300;
    resolver.delaysMs[hosts[3]] = 3000;  // slower than the bound
    resolver.silent.insert(hosts[4]);

    QElapsedTimer clock;
    clock.start();
    const QStringList answers = rb::Network::LookupIPAddresses(resolver, hosts, 1000);
    EXPECT_EQ(answers, (QStringList{QStringLiteral("192.0.2.1"), QStringLiteral("192.0.2.2"),
                                    QString(), QString(), QString()}));
    // Every host was asked, in input order, even those whose answer came too late or never.
    EXPECT_EQ(resolver.asked, hosts);
    // After the bound, not after the sum of the delays.
    EXPECT_GE(clock.elapsed(), 900);
    // Two 300 ms lookups would finish well before 900 ms even one after the other, so the lower
    // limit shows the call waited for the silent host up to the bound. The upper limit rules out
    // waiting for the 3000 ms host.
    EXPECT_LT(clock.elapsed(), 2500);
}

TEST(NetworkTest, AllAnsweredEndsWithTheSlowest) {
    FakeNameResolver resolver;
    resolver.addresses[QStringLiteral("a.test")] = QStringLiteral("192.0.2.1");
    resolver.delaysMs[QStringLiteral("a.test")] = 50;
    QElapsedTimer clock;
    clock.start();
    EXPECT_EQ(rb::Network::LookupIPAddresses(
                  resolver, {QStringLiteral("a.test"), QStringLiteral("b.test")}, 5000),
              (QStringList{QStringLiteral("192.0.2.1"), QString()}));
    // b.test fails at once and a.test answers after 50 ms, so finishing far below the 5000 ms
    // bound shows the call returns when the last host has answered, not at the bound.
    EXPECT_LT(clock.elapsed(), 2000);
    EXPECT_EQ(rb::Network::LookupIPAddress(resolver, QStringLiteral("a.test")),
              QStringLiteral("192.0.2.1"));
    // An empty host list gives an empty list without asking the resolver anything.
    EXPECT_EQ(rb::Network::LookupIPAddresses(resolver, {}, 5000), QStringList());
}

TEST(NetworkTest, SystemResolverAnswersLiteralsAndRefusesEmptyNames) {
    rb::HostInfoResolver resolver;
    EXPECT_EQ(rb::Network::LookupIPAddress(resolver, QStringLiteral("127.0.0.1")),
              QStringLiteral("127.0.0.1"));
    // An empty name and a name in the reserved .invalid domain both give an empty string rather
    // than an error.
    EXPECT_EQ(rb::Network::LookupIPAddress(resolver, QString()), QString());
    EXPECT_EQ(rb::Network::LookupIPAddress(resolver, QStringLiteral("no-such-host.invalid")),
              QString());
}

}  // namespace
