#include "core/database/database_url.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <random>
#include <string>

#include "mox/core/error.h"

namespace {

using mox::core::DatabaseUrl;
using mox::core::parseDatabaseUrl;
using testing::HasSubstr;
using testing::Not;

std::string messageOf(std::string const& url) {
  try {
    parseDatabaseUrl(url);
  } catch (moxError const& error) {
    return error.errorMessage();
  }
  return "no error";
}

TEST(DatabaseUrl, SqliteFile) {
  auto const url = parseDatabaseUrl("sqlite:escola.db");
  EXPECT_EQ(url.kind, DatabaseUrl::Kind::kSqlite);
  EXPECT_EQ(url.path, "escola.db");
  EXPECT_EQ(url.mode, "rw");
}

TEST(DatabaseUrl, SqliteFileByItsWholePath) {
  EXPECT_EQ(parseDatabaseUrl("sqlite:/data/escola.db").path, "/data/escola.db");
  EXPECT_EQ(parseDatabaseUrl("sqlite:///data/escola.db").path, "/data/escola.db");
}

TEST(DatabaseUrl, SqliteInMemory) {
  EXPECT_EQ(parseDatabaseUrl("sqlite::memory:").path, ":memory:");
}

TEST(DatabaseUrl, SqliteMode) {
  EXPECT_EQ(parseDatabaseUrl("sqlite:a.db?mode=ro").mode, "ro");
  EXPECT_EQ(parseDatabaseUrl("sqlite:a.db?mode=rwc").mode, "rwc");
  EXPECT_THAT(messageOf("sqlite:a.db?mode=append"), HasSubstr("\"rwc\" (makes a missing file)"));
}

TEST(DatabaseUrl, SqlitePathMayBePercentEncoded) {
  EXPECT_EQ(parseDatabaseUrl("sqlite:minha%20escola%3F.db").path, "minha escola?.db");
}

TEST(DatabaseUrl, SqliteWithoutAFileIsRefused) {
  EXPECT_THAT(messageOf("sqlite:"), HasSubstr("the file is missing"));
  EXPECT_THAT(messageOf("sqlite:?mode=ro"), HasSubstr("the file is missing"));
  EXPECT_THAT(messageOf("sqlite://escola.db"), HasSubstr("directly behind \"sqlite:\""));
}

TEST(DatabaseUrl, MariadbWithPort) {
  auto const url = parseDatabaseUrl("mariadb://maria@db.example.org:3307/escola");
  EXPECT_EQ(url.kind, DatabaseUrl::Kind::kMariadb);
  EXPECT_EQ(url.user, "maria");
  EXPECT_EQ(url.host, "db.example.org");
  EXPECT_EQ(url.port, 3307U);
  EXPECT_EQ(url.database, "escola");
  EXPECT_EQ(url.socket, "");
}

TEST(DatabaseUrl, MariadbWithSocket) {
  auto const url =
      parseDatabaseUrl("mariadb://root@localhost/escola?socket=/run/mysqld/mysqld.sock");
  EXPECT_EQ(url.host, "localhost");
  EXPECT_EQ(url.port, 0U);
  EXPECT_EQ(url.socket, "/run/mysqld/mysqld.sock");
}

TEST(DatabaseUrl, MariadbWithoutDatabase) {
  EXPECT_EQ(parseDatabaseUrl("mariadb://root@localhost").database, "");
  EXPECT_EQ(parseDatabaseUrl("mariadb://root@localhost/?socket=/s").database, "");
  EXPECT_EQ(parseDatabaseUrl("mariadb://root@localhost?socket=/s").socket, "/s");
}

TEST(DatabaseUrl, PartsArePercentDecoded) {
  auto const url = parseDatabaseUrl("mariadb://jo%C3%A3o%40casa@localhost/a%2Fb?socket=/tmp/a%26b");
  EXPECT_EQ(url.user, "joão@casa");
  EXPECT_EQ(url.database, "a/b");
  EXPECT_EQ(url.socket, "/tmp/a&b");
}

TEST(DatabaseUrl, AddressInBrackets) {
  auto const url = parseDatabaseUrl("mariadb://root@[::1]:3306/db");
  EXPECT_EQ(url.host, "::1");
  EXPECT_EQ(url.port, 3306U);
  EXPECT_EQ(parseDatabaseUrl("mariadb://root@[::1]/db").port, 0U);
  EXPECT_THAT(messageOf("mariadb://root@[::1/db"), HasSubstr("\"]\""));
  EXPECT_THAT(messageOf("mariadb://root@[::1]x/db"), HasSubstr("\"]\""));
}

TEST(DatabaseUrl, Options) {
  auto const url = parseDatabaseUrl(
      "mariadb://root@host/db?connect_timeout=3&read_timeout=60&write_timeout=7&tls_ca=/etc/"
      "ca.pem");
  EXPECT_EQ(url.connectTimeoutSeconds, 3U);
  EXPECT_EQ(url.readTimeoutSeconds, 60U);
  EXPECT_EQ(url.writeTimeoutSeconds, 7U);
  EXPECT_EQ(url.tlsCa, "/etc/ca.pem");
}

TEST(DatabaseUrl, OptionsNotGiven) {
  auto const url = parseDatabaseUrl("mariadb://root@host/db");
  EXPECT_EQ(url.connectTimeoutSeconds, 10U);
  EXPECT_EQ(url.readTimeoutSeconds, 0U);
  EXPECT_EQ(url.writeTimeoutSeconds, 0U);
}

TEST(DatabaseUrl, WrongOptionsTellTheRightOnes) {
  EXPECT_THAT(messageOf("mariadb://root@host/db?timeout=3"),
              HasSubstr("unknown option \"timeout\"; known are \"socket\", \"connect_timeout\""));
  EXPECT_THAT(messageOf("sqlite:a.db?socket=/s"),
              HasSubstr("unknown option \"socket\"; known are \"mode\""));
  EXPECT_THAT(messageOf("mariadb://root@host/db?connect_timeout=0"), HasSubstr("from 1 to 86400"));
  EXPECT_THAT(messageOf("mariadb://root@host/db?read_timeout=soon"), HasSubstr("from 0 to 86400"));
  EXPECT_THAT(messageOf("mariadb://root@host/db?read_timeout=99999999999999999999"),
              HasSubstr("number of seconds"));
  EXPECT_THAT(messageOf("mariadb://root@host/db?socket"), HasSubstr("name=value"));
  EXPECT_THAT(messageOf("mariadb://root@host/db?=x"), HasSubstr("name=value"));
  EXPECT_THAT(messageOf("mariadb://root@host/db?socket="), HasSubstr("name=value"));
}

TEST(DatabaseUrl, WrongPortIsTold) {
  for (char const* const port : {"0", "65536", "", "mysql", "-1", "33 06"}) {
    EXPECT_THAT(messageOf(std::string("mariadb://root@host:") + port + "/db"),
                HasSubstr("from 1 to 65535"))
        << port;
  }
}

TEST(DatabaseUrl, MissingUserOrHostIsTold) {
  EXPECT_THAT(messageOf("mariadb://host/db"), HasSubstr("the user is missing"));
  EXPECT_THAT(messageOf("mariadb://@host/db"), HasSubstr("the user is missing"));
  EXPECT_THAT(messageOf("mariadb://root@/db"), HasSubstr("the host is missing"));
  EXPECT_THAT(messageOf("mariadb://root@:3306/db"), HasSubstr("the host is missing"));
}

TEST(DatabaseUrl, SocketGoesWithLocalhostAlone) {
  EXPECT_THAT(messageOf("mariadb://root@remote/db?socket=/s"), HasSubstr("write \"localhost\""));
  EXPECT_THAT(messageOf("mariadb://root@localhost:3306/db?socket=/s"), HasSubstr("without a port"));
}

TEST(DatabaseUrl, UnknownKindIsToldWithTheKnownOnes) {
  EXPECT_THAT(messageOf("oracle://x/y"), HasSubstr("unknown kind of database \"oracle\""));
  for (char const* const url :
       {"", "escola.db", "mariadb:", "mariadb:/root@host/db", "SQLITE:a.db", ":"}) {
    EXPECT_THAT(messageOf(url), HasSubstr("must begin with \"sqlite:\" or \"mariadb://\"")) << url;
  }
}

TEST(DatabaseUrl, PasswordIsRefusedAndNeverRepeated) {
  for (std::string const url :
       {"mariadb://root:s3cret@host/db", "mariadb://root:@host/db",
        "mariadb://root:s3cret@[::1]:3306/db", "mariadb://root:s3cret/x@host/db",
        "mariadb://root:s3cret?x@host/db", "mariadb://ro@ot:s3cret@host/db"}) {
    std::string const message = messageOf(url);
    EXPECT_THAT(message, HasSubstr("\"password_env\" or \"password_file\"")) << url;
    EXPECT_THAT(message, Not(HasSubstr("s3cret"))) << url;
  }
}

TEST(DatabaseUrl, PiecesThatCouldBePasswordsAreNeverRepeated) {
  for (std::string const url :
       {"mariadb://root@host:s3cret/db", "mariadb://s3cret", "mariadb://root@host/db?S3cret=x",
        "s3cret", "mariadb://root@host/db/s3cret", "mariadb://root@s3cret@host/db",
        "mariadb://root@host/db?password=s3cret", "sqlite:a?mode=s3cret",
        "mariadb://root@host/db?connect_timeout=s3cret", "mariadb://root%s3cret@host/db"}) {
    EXPECT_THAT(messageOf(url), Not(HasSubstr("3cret"))) << url;
    EXPECT_NE(messageOf(url), "no error") << url;
  }
}

TEST(DatabaseUrl, BrokenEncodingIsTold) {
  for (char const* const url :
       {"sqlite:a%", "sqlite:a%4", "sqlite:a%zz", "mariadb://r%4@host/db"}) {
    EXPECT_THAT(messageOf(url), HasSubstr("\"%25\"")) << url;
  }
}

TEST(DatabaseUrl, ZeroByteIsRefused) {
  EXPECT_THAT(messageOf("sqlite:a%00b"), HasSubstr("zero byte"));
  EXPECT_THAT(messageOf(std::string("sqlite:a\0b", 10)), HasSubstr("zero byte"));
}

TEST(DatabaseUrl, MoreThanOneNameBehindTheHostIsRefused) {
  EXPECT_THAT(messageOf("mariadb://root@host/db/table"), HasSubstr("only the database's name"));
}

TEST(DatabaseUrl, EndlessTextIsRefused) {
  EXPECT_THAT(messageOf("sqlite:" + std::string(5000, 'a')), HasSubstr("longer than 4096 bytes"));
}

TEST(DatabaseUrl, NoTextDoesHarm) {
  std::mt19937 random(20240305);
  std::string const alphabet = "a:/@?&=%[]0.\0x";
  for (int round = 0; round < 20000; ++round) {
    std::string url = round % 2 == 0 ? "mariadb://" : "sqlite:";
    for (unsigned i = random() % 20; i > 0; --i) {
      url += alphabet[random() % alphabet.size()];
    }
    EXPECT_NE(messageOf(url), "");
  }
}

}  // namespace
