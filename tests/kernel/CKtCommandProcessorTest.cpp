// The command processor: the command stack, editor events with nesting, failures,
// synchronous evaluation, deferred submission and scripts.
#include "kernel/CKtCommandProcessor.h"

#include "KernelTestSupport.h"
#include "db/OdEdEditor.h"
#include "db/OdError.h"
#include "kernel/CKtCommandNames.h"
#include "kernel/CKtKernelCommands.h"
#include "kernel/CKtScript.h"
#include "kernel/CKtSystemServices.h"
#include "support/TestData.h"

#include <QCoreApplication>

#include <gtest/gtest.h>

#include <functional>
#include <new>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

using Events = std::vector<std::string>;

// A command whose work is a function given by the test, so that a lambda can count, record or call
// the processor again through captured variables. The two names are kept as bare pointers and must
// outlive the command, which the string literals used here do.
class TestCommand : public CKtCommand {
 public:
  TestCommand(const char* global, const char* local, std::function<int(CKtCommandContext*)> body)
      : m_global(global), m_local(local), m_body(std::move(body)) {}
  const OdString globalName() const override { return m_global; }
  const OdString localName() const override { return m_local; }
  int Execute(CKtCommandContext* c) override { return m_body(c); }

 private:
  const char* m_global;
  const char* m_local;
  std::function<int(CKtCommandContext*)> m_body;
};
using Command = OdStaticRxObject<TestCommand>;

// Records "event:NAME@count" with the active command count the context reports.
class EditorRecorder : public OdEdEditorReactor {
 public:
  void commandWillStart(OdEdCommand* c, OdEdCommandContext* x) override { add("willStart", c, x); }
  void commandEnded(OdEdCommand* c, OdEdCommandContext* x) override { add("ended", c, x); }
  void commandCancelled(OdEdCommand* c, OdEdCommandContext* x) override { add("cancelled", c, x); }
  void commandFailed(OdEdCommand* c, OdEdCommandContext* x) override { add("failed", c, x); }
  // Expression events carry the text of the expression instead of a command name and count, and
  // share the one list with the command events, so a test can check how the two kinds interleave.
  void lispWillStart(OdEdCommandContext*, const OdString& e) override {
    events.push_back("lispWillStart:" + e.utf8());
  }
  void lispEnded(OdEdCommandContext*) override { events.push_back("lispEnded"); }
  void lispCancelled(OdEdCommandContext*) override { events.push_back("lispCancelled"); }
  Events events;

 private:
  // The count is read at the moment of the event, not afterwards: a command started inside another
  // gives willStart:_INNER@2. A context that is no kernel context is recorded as @-1, which no
  // real count can be mistaken for.
  void add(const char* what, OdEdCommand* c, OdEdCommandContext* x) {
    CKtCommandContext* k = GetKtCommandContext(x);
    events.push_back(std::string(what) + ":" + c->globalName().utf8() + "@" +
                     std::to_string(k ? k->activeCommandCount() : -1));
  }
};

class CKtCommandProcessorTest : public ::testing::Test {
 protected:
  void SetUp() override {
    kt::test::ensureApplication();
    odedEditor()->addReactor(&recorder);
    ktRegisterKernelCommands();
  }
  // The editor holds a plain pointer to the recorder, so it is taken off before the fixture is
  // destroyed. The processor is shared by all tests; a request left in its queue could otherwise
  // run in a later test that processes events.
  void TearDown() override {
    odedEditor()->removeReactor(&recorder);
    processor->clearPending();
    GetKtSystemServices()->documentManager()->closeAllDocuments();
  }
  // Keeps a command registered while it lives (declared after the command it names).
  struct Reg {
    explicit Reg(OdEdCommand* c) : command(c) { odedRegCmds()->addCommand(c); }
    ~Reg() { odedRegCmds()->removeCmd(command); }
    OdEdCommand* command;
  };

  CKtCommandProcessor* processor = CKtCommandProcessor::instance();
  EditorRecorder recorder;
  kt::test::LogCatcher log;
};

TEST_F(CKtCommandProcessorTest, AnUnknownNameIsAnsweredWithTheNearestCommands) {
  // The commands do nothing, because only their names matter in this test.
  auto none = [](CKtCommandContext*) { return kKtCmdNormal; };
  Command layer("_-LAYER", "-LAYER", none), save("_SAVE", "SAVE", none),
      saveAs("_SAVEAS", "SAVEAS", none), verify("_VERIFYSTANDARDS", "VERIFYSTANDARDS", none),
      drawing("_DRAWINGSTANDARDS", "DRAWINGSTANDARDS", none), zoom("_ZOOM", "ZOOM", none);
  Reg r1(&layer), r2(&save), r3(&saveAs), r4(&verify), r5(&drawing), r6(&zoom);
  struct Case {
    const char* id;
    const char* typed;
    QStringList first;  // what the suggestions start with, in order
    QStringList absent;
  } cases[] = {
      {"NAME-without-dash", "LAYER", {"-LAYER"}, {"SAVE"}},
      {"NAME-case", "layer", {"-LAYER"}, {}},
      {"NAME-swapped-letters", "LYAER", {"-LAYER"}, {}},
      {"NAME-letter-changed", "SAVA", {"SAVE"}, {"ZOOM"}},
      {"NAME-shared-part", "CHECKSTANDARDS", {}, {"SAVE", "-LAYER"}},
      {"NAME-part-of-names", "STANDARDS", {}, {"ZOOM"}},
      {"NAME-nothing-close", "QWXJ", {}, {"SAVE", "ZOOM", "-LAYER"}},
  };
  // Only the head of the suggestions is compared, as far as `first` reaches, so further
  // suggestions may follow. Where `first` is empty that comparison holds trivially and the case
  // rests on `absent` alone.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.id);
    QStringList near = CKtCommandNames::nearest(c.typed);
    EXPECT_EQ(near.mid(0, c.first.size()), c.first) << near.join(' ').toStdString();
    for (const QString& a : c.absent) EXPECT_FALSE(near.contains(a)) << a.toStdString();
  }
  // Both standards commands share "STANDARDS" with what was typed.
  for (const char* typed : {"CHECKSTANDARDS", "STANDARDS"}) {
    QStringList near = CKtCommandNames::nearest(typed);
    EXPECT_TRUE(near.contains("VERIFYSTANDARDS") && near.contains("DRAWINGSTANDARDS")) << typed;
  }
  // The same search feeds the message of a failed run: LYAER has two letters of LAYER swapped and
  // is answered with a suggestion, while QWXJ is near nothing and gets the plain message without a
  // question.
  EXPECT_EQ(processor->run(CKtString("LYAER")), kKtCmdError);
  EXPECT_TRUE(log.contains("Unknown command \"LYAER\". Did you mean -LAYER? HELP lists"))
      << log.all().toStdString();
  EXPECT_EQ(processor->run(CKtString("QWXJ")), kKtCmdError);
  EXPECT_TRUE(log.contains("Unknown command \"QWXJ\". HELP lists the commands."));

  // Completion takes the beginning of a name in either case and gives the names without their
  // underscore. The common prefix ignores case as well, so SAVE and saveas share SAVE, and an
  // empty list gives an empty prefix.
  EXPECT_EQ(CKtCommandNames::completions("sav"), (QStringList{"SAVE", "SAVEAS"}));
  EXPECT_EQ(CKtCommandNames::commonPrefix({"SAVE", "saveas"}), "SAVE");
  EXPECT_EQ(CKtCommandNames::commonPrefix({}), "");
}

// A leading underscore asks for the global name only, which is why _BEENDEN is not found. Without
// it the global name less its underscore and the local name both serve. The whole name must agree:
// QUI finds nothing.
TEST_F(CKtCommandProcessorTest, CommandStackFindsGlobalAndLocalNamesIgnoringCase) {
  Command quit("_QUIT", "BEENDEN", [](CKtCommandContext*) { return kKtCmdNormal; });
  Reg reg_quit(&quit);
  struct Case {
    const char* name;
    bool found;
  } cases[] = {{"_QUIT", true}, {"_quit", true}, {"quit", true}, {"BEENDEN", true},
               {"beenden", true}, {"_BEENDEN", false}, {"QUI", false}, {"", false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(odedRegCmds()->lookupCmd(c.name).get() == &quit, c.found);
  }
  // The twin differs in its local name and in the case of its global name, so the refusal rests on
  // the global name compared without case.
  Command twin("_Quit", "ANDERS", [](CKtCommandContext*) { return kKtCmdNormal; });
  try {
    odedRegCmds()->addCommand(&twin);
    ADD_FAILURE() << "a second _QUIT of the same group was accepted";
  } catch (const OdError& e) {
    EXPECT_EQ(e.code(), eDuplicateKey);
  }
  // Removing the command takes the local name away together with the global one.
  EXPECT_TRUE(odedRegCmds()->removeCmd(&quit));
  EXPECT_TRUE(odedRegCmds()->lookupCmd("beenden").isNull());
  odedRegCmds()->addCommand(&quit);  // for reg_quit to remove
}

// The count rises before willStart and falls only after ended: the outer command reports 1, the
// inner one 2 at both its events, and then the outer one 1 again. Once the outer run has returned
// the count is back to 0.
TEST_F(CKtCommandProcessorTest, NestedCommandsEndBeforeTheCommandAroundThem) {
  Command inner("_INNER", "INNER", [](CKtCommandContext*) { return kKtCmdNormal; });
  Command outer("_OUTER", "OUTER", [&](CKtCommandContext*) {
    EXPECT_EQ(processor->run(CKtString("inner")), kKtCmdNormal);
    return kKtCmdNormal;
  });
  Reg reg_inner(&inner);
  Reg reg_outer(&outer);
  EXPECT_EQ(processor->run(CKtString("OUTER")), kKtCmdNormal);
  EXPECT_EQ(recorder.events, (Events{"willStart:_OUTER@1", "willStart:_INNER@2", "ended:_INNER@2",
                                     "ended:_OUTER@1"}));
  EXPECT_EQ(processor->activeCommandCount(), 0);
}

// A failure stays inside the run that caused it. The exception does not reach the caller; run
// returns kKtCmdError, the failed event is fired while the command still counts as active, and the
// command around it goes on and ends normally.
TEST_F(CKtCommandProcessorTest, WhateverACommandThrowsIsReportedAndTheCommandFails) {
  struct Case {
    const char* id;
    // The lambdas that only throw declare `-> int`, since without a return statement their type
    // would be deduced as void, which this function type does not accept.
    std::function<int(CKtCommandContext*)> body;
    const char* logged;
  } cases[] = {
      {"od-error", [](CKtCommandContext*) -> int { throw OdError(eKeyNotFound, "no such key"); },
       "no such key"},
      {"std-exception",
       [](CKtCommandContext*) -> int { throw std::runtime_error("disk on fire"); }, "disk on fire"},
      {"anything", [](CKtCommandContext*) -> int { throw 42; }, "unknown error"},
      // Said in words, not as the type's name "std::bad_alloc"; the application goes on.
      {"out-of-memory", [](CKtCommandContext*) -> int { throw std::bad_alloc(); },
       "BAD failed: not enough memory"},
      {"error-status", [](CKtCommandContext*) { return static_cast<int>(kKtCmdError); },
       "BAD failed"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.id);
    Command bad("_BAD", "BAD", c.body);
    Command outer("_OUTER", "OUTER", [&](CKtCommandContext*) {
      EXPECT_EQ(processor->run(CKtString("BAD")), kKtCmdError);
      return kKtCmdNormal;
    });
    Reg reg_bad(&bad);
    Reg reg_outer(&outer);
    // Recorder and log live through the whole loop, so both are emptied to keep an earlier case
    // from satisfying a later one.
    recorder.events.clear();
    log.clear();
    EXPECT_EQ(processor->run(CKtString("OUTER")), kKtCmdNormal);
    EXPECT_EQ(recorder.events, (Events{"willStart:_OUTER@1", "willStart:_BAD@2", "failed:_BAD@2",
                                       "ended:_OUTER@1"}));
    EXPECT_TRUE(log.contains(c.logged)) << log.all().toStdString();
  }
}

// ASK reads until getString returns false. It gets x and y, which came with its own run, and then
// stops, although "outer" is already waiting in the queue of the command around it. A queue shared
// by both would hand that answer to ASK and leave OUTER with nothing.
TEST_F(CKtCommandProcessorTest, AMissingAnswerCancelsAndQueuedAnswersAreTheCommandsOwn) {
  std::vector<std::string> got;
  Command ask("_ASK", "ASK", [&](CKtCommandContext* c) {
    CKtString a;
    while (c->getString(CKtString("Value:"), a)) got.push_back(a.toUtf8());
    return static_cast<int>(kKtCmdCancelled);
  });
  Command outer("_OUTER", "OUTER", [&](CKtCommandContext* c) {
    c->queueAnswer(CKtString("outer"));
    processor->run(CKtString("ASK"), {"x", "y"});
    CKtString left;
    EXPECT_TRUE(c->getString(CKtString("Left:"), left));
    EXPECT_EQ(left.toUtf8(), "outer");
    return static_cast<int>(kKtCmdNormal);
  });
  Reg reg_ask(&ask);
  Reg reg_outer(&outer);
  EXPECT_EQ(processor->run(CKtString("OUTER")), kKtCmdNormal);
  EXPECT_EQ(got, (std::vector<std::string>{"x", "y"}));
  // Events 0 and 1 are the starts of OUTER and ASK, so the third entry tells how ASK finished.
  EXPECT_EQ(recorder.events[2], "cancelled:_ASK@2");
  EXPECT_EQ(processor->run(CKtString("NOSUCHCOMMAND")), kKtCmdError);
  EXPECT_TRUE(log.contains("Unknown command \"NOSUCHCOMMAND\""));
}

// The request is a chain: the command name, its arguments, then an end marker. The command can
// walk the raw arguments, as it does for the number 2, and the string among them also answers its
// prompt: "Walls" arrives there, not "2".
TEST_F(CKtCommandProcessorTest, EvaluationRunsTheRequestBeforeItReturns) {
  int page = 0;
  std::string answer;
  Command page2("_PAGED", "PAGED", [&](CKtCommandContext* c) {
    for (const OdResBuf* p = c->requestArguments(); p; p = p->next().get()) {
      if (p->restype() == OdResBuf::kRtInt16) page = p->getInt16();
    }
    CKtString a;
    if (c->getString(CKtString("Name:"), a)) answer = a.toUtf8();
    return static_cast<int>(kKtCmdNormal);
  });
  Reg reg_page2(&page2);
  bool ranBeforeReturn = false;
  int result = 0;
  Command caller("_CALLER", "CALLER", [&](CKtCommandContext*) {
    OdResBufPtr request = OdResBuf::newRb(OdResBuf::kRtString, "_PAGED");
    request->last()->setNext(OdResBuf::newRb(OdResBuf::kRtInt16, 2));
    request->last()->setNext(OdResBuf::newRb(OdResBuf::kRtString, "Walls"));
    request->last()->setNext(OdResBuf::newRb(OdResBuf::kRtNone));
    CKtSystemServices::CKtExpressionParserData data;
    data.setFlag(true);
    OdResBufPtr r = GetKtSystemServices()->evaluateCommand(&data, request.get());
    // This is read while CALLER is still running. Had the request only been queued, `page` would
    // still be 0 here.
    ranBeforeReturn = page == 2;
    result = r.isNull() ? 0 : r->getInt16();
    return static_cast<int>(kKtCmdNormal);
  });
  Reg reg_caller(&caller);
  processor->run(CKtString("CALLER"));
  EXPECT_TRUE(ranBeforeReturn);
  EXPECT_EQ(answer, "Walls");
  EXPECT_EQ(result, kKtCmdNormal);
  // The count of 2 shows that the evaluated command ran nested inside CALLER, which is still
  // active.
  EXPECT_EQ(recorder.events[1], "willStart:_PAGED@2");
}

// Both ways of submitting, by request chain and by text, feed one queue. It is drained from the
// event loop, and only when no command is active: two requests are still pending after A has
// returned, and a single processEvents then runs both in the order submitted.
TEST_F(CKtCommandProcessorTest, SubmittedRequestsWaitUntilNoCommandIsActiveAndKeepTheirOrder) {
  std::vector<std::string> ran;
  Command b("_B", "B", [&](CKtCommandContext* c) {
    ran.push_back("B@" + std::to_string(c->activeCommandCount()));
    return static_cast<int>(kKtCmdNormal);
  });
  Command c("_C", "C", [&](CKtCommandContext*) {
    ran.push_back("C");
    return static_cast<int>(kKtCmdNormal);
  });
  Command a("_A", "A", [&](CKtCommandContext*) {
    OdResBufPtr request = OdResBuf::newRb(OdResBuf::kRtString, "_B");
    request->setNext(OdResBuf::newRb(OdResBuf::kRtNone));
    GetKtSystemServices()->submitCommand(request.get());
    request.release();  // the queue keeps its own copy
    processor->submit(CKtString("_C"));
    QCoreApplication::processEvents();  // still inside A: nothing may run
    EXPECT_TRUE(ran.empty());
    return static_cast<int>(kKtCmdNormal);
  });
  Reg reg_a(&a);
  Reg reg_b(&b);
  Reg reg_c(&c);
  processor->run(CKtString("A"));
  EXPECT_TRUE(ran.empty());
  EXPECT_EQ(processor->pendingCount(), 2);
  QCoreApplication::processEvents();
  // B@1 means that B was the only active command, so it did not run nested inside A.
  EXPECT_EQ(ran, (std::vector<std::string>{"B@1", "C"}));
  EXPECT_EQ(processor->pendingCount(), 0);
}

// The command runs on the second drawing and closes it. Its context outlives the drawing and then
// gives a null document, and the ended event still arrives with the right count. The first
// drawing's context also reports 1, because the count belongs to the processor and not to a single
// drawing.
TEST_F(CKtCommandProcessorTest, EveryContextReportsTheActiveCountAndACommandMayCloseItsDrawing) {
  CKtDocumentManager* manager = GetKtSystemServices()->documentManager();
  CKtDocument* first = manager->newDocument();
  manager->newDocument();
  int seenByOther = -1;
  Command closer("_CLOSER", "CLOSER", [&](CKtCommandContext* c) {
    seenByOther = first->commandContext()->activeCommandCount();
    manager->closeDocument(c->document());
    EXPECT_EQ(c->document(), nullptr);
    return static_cast<int>(kKtCmdNormal);
  });
  Reg reg_closer(&closer);
  EXPECT_EQ(processor->run(CKtString("CLOSER")), kKtCmdNormal);
  EXPECT_EQ(seenByOther, 1);
  EXPECT_EQ(recorder.events.back(), "ended:_CLOSER@1");
  EXPECT_EQ(manager->documents().size(), 1u);
  EXPECT_EQ(first->commandContext()->activeCommandCount(), 0);
}

TEST_F(CKtCommandProcessorTest, ScriptsAnswerPromptsAndSetTheScriptFlag) {
  std::vector<std::string> seen;
  Command echo("_ECHO", "ECHO", [&](CKtCommandContext* c) {
    CKtString a;
    if (!c->getString(CKtString("Text:"), a)) return static_cast<int>(kKtCmdCancelled);
    seen.push_back(a.toUtf8() + (c->isScriptRunning() ? "+script" : ""));
    return static_cast<int>(kKtCmdNormal);
  });
  Reg reg_echo(&echo);
  std::string dir = kt::test::scratchDir("processor-script");
  std::string script = dir + "/ok.scr";
  // An empty line means different things by position. After "ECHO one" no prompt is waiting, so it
  // runs nothing; after the last ECHO it answers the prompt with an empty string, which gives the
  // third entry, "+script".
  kt::test::writeFile(script, "; comment\r\nECHO one\r\n\r\necho \"two words\"\nECHO\n\n");
  EXPECT_EQ(processor->run(CKtString("SCRIPT"), {script.c_str()}), kKtCmdNormal);
  EXPECT_EQ(seen, (std::vector<std::string>{"one+script", "two words+script", "+script"}));
  EXPECT_FALSE(processor->isScriptRunning());
  // SCRIPT is another name of _LOADSCRIPT, and it is itself a command on the stack that ends after
  // all the commands it ran.
  EXPECT_EQ(recorder.events.back(), "ended:_LOADSCRIPT@1");

  struct Case {
    const char* id;
    const char* text;
    const char* logged;
  } failures[] = {
      {"unknown-command", "ECHO a\nECHO b\nFROB\nECHO c\n", "line 3: unknown command \"FROB\""},
      {"ends-mid-command", "ECHO a\nECHO", "line 2: ECHO was cancelled"},
      {"open-quote", "ECHO a\nECHO \"b\n", "line 2: a double quote is not closed"},
  };
  // Each fault ends the script with an error that names its line. A cancelled command counts as
  // such a fault: in the second case the text stops after ECHO, so its prompt finds no answer.
  for (const Case& c : failures) {
    SCOPED_TRACE(c.id);
    seen.clear();
    log.clear();
    std::string file = dir + "/" + c.id + ".scr";
    kt::test::writeFile(file, c.text);
    EXPECT_EQ(processor->run(CKtString("_LOADSCRIPT"), {file.c_str()}), kKtCmdError);
    EXPECT_TRUE(log.contains(c.logged)) << log.all().toStdString();
    // Only the first case has a command after the fault; its "c" must not have been run.
    EXPECT_EQ(std::find(seen.begin(), seen.end(), "c+script"), seen.end())
        << "ran on after failing";
    EXPECT_FALSE(processor->isScriptRunning());
  }
}

// The expression events enclose those of the command. lispEnded comes only when the command ended
// normally; a failed command, a form other than the command call and an unclosed string all give
// lispCancelled, the last two without any command having started.
TEST_F(CKtCommandProcessorTest, CommandExpressionsFireTheExpressionEventsAroundTheCommand) {
  std::vector<std::string> seen;
  Command echo("_ECHO", "ECHO", [&](CKtCommandContext* c) {
    CKtString a;
    if (!c->getString(CKtString("Text:"), a)) return static_cast<int>(kKtCmdCancelled);
    seen.push_back(a.toUtf8());
    return static_cast<int>(a.isEmpty() ? kKtCmdError : kKtCmdNormal);
  });
  Reg reg_echo(&echo);
  struct Case {
    const char* id;
    const char* expression;
    int status;
    Events events;
  } cases[] = {
      {"runs", "(command \"ECHO\" \"say \\\"hi\\\"\")", kKtCmdNormal,
       {"lispWillStart:(command \"ECHO\" \"say \\\"hi\\\"\")", "willStart:_ECHO@1",
        "ended:_ECHO@1", "lispEnded"}},
      {"command-fails", "(command \"ECHO\" \"\")", kKtCmdError,
       {"lispWillStart:(command \"ECHO\" \"\")", "willStart:_ECHO@1", "failed:_ECHO@1",
        "lispCancelled"}},
      {"other-form", "(setq a 1)", kKtCmdError, {"lispWillStart:(setq a 1)", "lispCancelled"}},
      {"open-string", "(command \"ECHO)", kKtCmdError,
       {"lispWillStart:(command \"ECHO)", "lispCancelled"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.id);
    recorder.events.clear();
    EXPECT_EQ(processor->evaluateExpression(c.expression), c.status);
    EXPECT_EQ(recorder.events, c.events);
  }
  // The list is not emptied between the cases, so its front is the answer of the first one, with
  // the escaped quotes resolved.
  EXPECT_EQ(seen.front(), "say \"hi\"");

  std::string file = kt::test::scratchDir("processor-expression") + "/e.scr";
  // A script may mix command lines and expressions. The two good lines run before the third one
  // stops the script.
  kt::test::writeFile(file, "ECHO first\n(command \"ECHO\" \"from expression\")\n(bad\n");
  seen.clear();
  EXPECT_EQ(processor->run(CKtString("SCRIPT"), {file.c_str()}), kKtCmdError);
  EXPECT_EQ(seen, (std::vector<std::string>{"first", "from expression"}));
  EXPECT_TRUE(log.contains("line 3: the expression failed")) << log.all().toStdString();
}

// Each blank and each line end closes one answer, so two in a row leave an empty answer between
// them: "A  B" gives A, an empty answer and B. A comment line leaves nothing at all, CR LF counts
// as one line end, and a last line without an end still counts.
TEST(CKtScriptTest, SplitsAnswersAtSpacesAndLineEnds) {
  struct Case {
    const char* id;
    const char* text;
    std::vector<std::string> answers;
  } cases[] = {
      {"words", "-LAYER N WALLS\n", {"-LAYER", "N", "WALLS"}},
      {"two-spaces", "A  B\n", {"A", "", "B"}},
      {"trailing-space", "A \n", {"A", ""}},
      {"empty-line", "A\n\nB\n", {"A", "", "B"}},
      {"quotes", "A \"x y\" z\n", {"A", "x y", "z"}},
      {"comment", ";skip me\nA\n", {"A"}},
      {"crlf-no-final-newline", "A\r\nB", {"A", "B"}},
      {"bom", "\xef\xbb\xbfOPEN\n", {"OPEN"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.id);
    CKtScript script;
    QString error;
    ASSERT_TRUE(CKtScript::parse(QString::fromUtf8(c.text), "t.scr", script, error))
        << error.toStdString();
    std::vector<std::string> got;
    for (const CKtScript::Token& t : script.tokens()) got.push_back(t.text.toStdString());
    EXPECT_EQ(got, c.answers);
  }
  CKtScript script;
  QString error;
  EXPECT_FALSE(CKtScript::parse("A\nB \"open\nC\n", "bad.scr", script, error));
  EXPECT_EQ(error.toStdString(), "bad.scr, line 2: a double quote is not closed");

  EXPECT_EQ(CKtScript::splitLine("-LAYER N \"My Layer\""),
            (QStringList{"-LAYER", "N", "My Layer"}));
  EXPECT_EQ(CKtScript::splitLine(""), QStringList{""});
  // The space before the Enter that sends a line is that same Enter.
  EXPECT_EQ(CKtScript::splitLine("N "), QStringList{"N"});
  EXPECT_EQ(CKtScript::splitLine("N  "), (QStringList{"N", ""}));
}

}  // namespace
