// HPLC retention: the prediction against values worked out apart from this code, the cases without a
// prediction, the parameter files and the parameter dialog's logic.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <random>
#include <string>

#include "digest/retention_model.h"
#include "digest/retention_parameters.h"
#include "platform/message_sink.h"
#include "tests/test_support.h"

namespace korva {
namespace {

TEST(PredictRetention, DefaultModelGivesTheWorkedValues) {
    // Worked out separately from the published form of the model with the default parameters.
    struct Case { const char* peptide; double mass; double minutes; };
    const RetentionModel model = DefaultRetentionModel();
    for (const Case& c : {Case{"K", 146.19, 1.0857849725890947}, Case{"LVNELTEFAK", 1163.31, 16.525257044155502},
                          Case{"YLYEIAR", 927.07, 19.117466696416948}, Case{"GGG", 189.17, 2.8196048846728914},
                          Case{"FFWWLL", 891.1, 30.473299809790078}}) {
        SCOPED_TRACE(c.peptide);
        const std::optional<double> minutes = PredictRetention(model, c.peptide, c.mass);
        ASSERT_TRUE(minutes.has_value());
        EXPECT_NEAR(*minutes, c.minutes, 1e-9);
    }
}

TEST(PredictRetention, OnlyUpperCaseLettersCount) {
    const RetentionModel model = DefaultRetentionModel();
    const double mass = 800;
    EXPECT_EQ(PredictRetention(model, "LVK-", mass), PredictRetention(model, "LVK", mass));
    EXPECT_EQ(PredictRetention(model, "LVkK", mass), PredictRetention(model, "LVK", mass));
    // A letter outside the twenty weighs coefficient 0 (0.01): one alone is at the unretained limit (K = 0),
    // like no letter at all; two are not.
    EXPECT_EQ(PredictRetention(model, "B", mass), PredictRetention(model, "", mass));
    EXPECT_NE(PredictRetention(model, "BB", mass), PredictRetention(model, "", mass));
    // The sum counts by size: an all-asparagine peptide (negative sum) is retained like its absolute value.
    RetentionModel mirrored = model;
    mirrored.coefficient[2] = 0.45;
    EXPECT_EQ(PredictRetention(model, "NNNN", mass), PredictRetention(mirrored, "NNNN", mass));
}

TEST(PredictRetention, NoPredictionWhereTheModelHasNoValue) {
    const RetentionModel model = DefaultRetentionModel();
    EXPECT_TRUE(PredictRetention(model, std::string(400, 'L'), 45000).has_value());
    EXPECT_FALSE(PredictRetention(model, std::string(401, 'L'), 45000).has_value());
    EXPECT_FALSE(PredictRetention(model, "K", 0).has_value());
    EXPECT_FALSE(PredictRetention(model, "K", -5).has_value());
    EXPECT_FALSE(PredictRetention(model, "K", std::nan("")).has_value());
    // Below about 64 Da the mass term S = P ln M - Q is not positive.
    EXPECT_FALSE(PredictRetention(model, "G", 60).has_value());
    EXPECT_TRUE(PredictRetention(model, "G", 70).has_value());
    // A large peptide whose coefficients cancel (nine D, two N) runs past the end of the gradient: the
    // logarithm's argument is negative above about 5,300 Da. Once NaN, now no prediction.
    std::string cancelling;
    for (int i = 0; i < 5; ++i) cancelling += "DDDDDDDDDNN";
    EXPECT_TRUE(PredictRetention(model, cancelling, 5200).has_value());
    EXPECT_FALSE(PredictRetention(model, cancelling, 5400).has_value());
    // Every prediction that exists is a finite number of minutes.
    std::mt19937 random(5);
    for (int n = 0; n < 2000; ++n) {
        std::string peptide;
        for (int i = 0, length = 1 + static_cast<int>(random() % 60); i < length; ++i)
            peptide += "ACDEFGHIKLMNPQRSTVWYXB-a"[random() % 24];
        const double mass = std::ldexp(static_cast<double>(random() % 10000), static_cast<int>(random() % 8)) / 10;
        if (const std::optional<double> minutes = PredictRetention(model, peptide, mass)) {
            ASSERT_TRUE(std::isfinite(*minutes)) << peptide << " " << mass;
        }
    }
}

TEST(PredictRetention, RecordRangeUnlessAPeptideTextIsGiven) {
    const RetentionModel model = DefaultRetentionModel();
    SequenceRecord record;
    InitRecord(record, defaultMassTable().terminals);
    SetResidues(record, "MKLVNELTEFAKR");
    EXPECT_EQ(PredictRetention(model, record, 3, 12, "", 1163.31), PredictRetention(model, "LVNELTEFAK", 1163.31));
    EXPECT_EQ(PredictRetention(model, record, 3, 12, "K", 146.19), PredictRetention(model, "K", 146.19));
    EXPECT_EQ(PredictRetention(model, record, -4, 99, "", 1500), PredictRetention(model, "MKLVNELTEFAKR", 1500));
}

// --- Parameter files -----------------------------------------------------------------------------------------

TEST(RetentionFile, DefaultsAreWrittenInTheFileLayoutAndKeepTheGradient) {
    const std::string text = RetentionFileText(DefaultRetentionModel());
    const std::string expectedStart = "KORVA HPLC param file 6.1\r\nXxx  0.01\r\nAsp  0.10\r\nAsn -0.45\r\n";
    EXPECT_EQ(text.substr(0, expectedStart.size()), expectedStart);
    // Two decimals turned the gradient 0.0167 into 0.02; it must come back as it was.
    const std::string expectedEnd = "Arg  0.26\r\n1.30\r\n2.00\r\n0.0167\r\n6.79\r\n28.24\r\n2.02\r\n-0.76\r\n-0.40\r\n";
    ASSERT_GE(text.size(), expectedEnd.size());
    EXPECT_EQ(text.substr(text.size() - expectedEnd.size()), expectedEnd);
    EXPECT_EQ(ParseRetentionFile(text), DefaultRetentionModel());
}

TEST(RetentionFile, EveryModelReadsBackExactly) {
    std::mt19937_64 random(11);
    std::uniform_real_distribution<double> value(-100, 100);
    for (int n = 0; n < 200; ++n) {
        RetentionModel model;
        for (double& c : model.coefficient) c = value(random);
        for (double& c : model.constant) c = n % 2 ? value(random) : std::ldexp(value(random), -40);
        ASSERT_EQ(ParseRetentionFile(RetentionFileText(model)), model);
    }
}

TEST(RetentionFile, ReaderTakesZeroOrTheDefaultForWhatItCannotRead) {
    EXPECT_FALSE(ParseRetentionFile("KORVA HPLC param file 6.0\r\nXxx 0.5\r\n").has_value());
    EXPECT_FALSE(ParseRetentionFile("").has_value());

    std::string text = "KORVA HPLC param file 6.1\n";   // LF ends are read as well
    text += "Xxx\n";                                    // no second word: 0
    text += "Asp 0.5 trailing words\n";                 // the second word counts
    text += "Asn\t\t-1.25\n";                           // tabs separate words too
    text += "Thr abc\n";                                // no number: 0
    for (int i = 4; i <= 20; ++i) text += "Res 1.5\n";
    text += "0.9\n";                                    // T0
    text += "two\n";                                    // DT not a number: the default 2.0
    text += " 0.0175 \n";                               // b with blanks around it
    const std::optional<RetentionModel> model = ParseRetentionFile(text);   // the last five lines are missing
    ASSERT_TRUE(model.has_value());
    EXPECT_EQ(model->coefficient[0], 0.0);
    EXPECT_EQ(model->coefficient[1], 0.5);
    EXPECT_EQ(model->coefficient[2], -1.25);
    EXPECT_EQ(model->coefficient[3], 0.0);
    EXPECT_EQ(model->coefficient[20], 1.5);
    EXPECT_EQ(model->constant[kRetentionT0], 0.9);
    EXPECT_EQ(model->constant[kRetentionDT], 2.0);
    EXPECT_EQ(model->constant[kRetentionB], 0.0175);
    for (int field = kRetentionP; field <= kRetentionG; ++field)
        EXPECT_EQ(model->constant[field], DefaultRetentionConstant(field)) << field;

    // A file cut after its header: every coefficient 0, every constant its default.
    const std::optional<RetentionModel> bare = ParseRetentionFile("KORVA HPLC param file 6.1\r\n");
    ASSERT_TRUE(bare.has_value());
    EXPECT_EQ(bare->coefficient, (std::array<double, kRetentionResidues>{}));
    EXPECT_EQ(bare->constant, DefaultRetentionModel().constant);
}

TEST(RetentionFile, LoadAndSaveTellTheUserWhatFailed) {
    RecordingSink sink;
    ScopedMessageSink scoped(sink);
    test::ScratchFolder folder;
    const std::string wrong = folder.write("wrong.lcp", "HPLC parameters\r\n");
    EXPECT_FALSE(LoadRetentionFile(wrong).has_value());
    ASSERT_EQ(sink.entries.size(), 1u);
    EXPECT_EQ(sink.entries[0].kind, MessageKind::Error);
    EXPECT_EQ(sink.entries[0].text, "File not in correct format!");

    EXPECT_FALSE(LoadRetentionFile(folder.file("missing.lcp")).has_value());
    EXPECT_EQ(sink.entries.size(), 2u);

    RetentionModel model = DefaultRetentionModel();
    model.coefficient[19] = 2.345678;
    ASSERT_TRUE(SaveRetentionFile(model, folder.file("saved.lcp")));
    EXPECT_EQ(LoadRetentionFile(folder.file("saved.lcp")), model);
    EXPECT_FALSE(SaveRetentionFile(model, folder.file("no/such/folder/x.lcp")));
    EXPECT_EQ(sink.entries.size(), 3u);
}

// --- The parameter dialog's logic ----------------------------------------------------------------------------

TEST(RetentionParameterForm, ResetAfterLoadKeepsTheLoadedCoefficients) {
    RecordingSink sink;
    ScopedMessageSink scoped(sink);
    test::ScratchFolder folder;
    RetentionModel loaded = DefaultRetentionModel();
    loaded.coefficient[14] = 9.5;
    loaded.constant[kRetentionB] = 0.05;
    loaded.constant[kRetentionT0] = 3.0;
    ASSERT_TRUE(SaveRetentionFile(loaded, folder.file("column.lcp")));

    RetentionParameterForm form(DefaultRetentionModel());
    ASSERT_TRUE(form.load(folder.file("column.lcp")));
    EXPECT_EQ(form.coefficientText(14), "9.50");
    EXPECT_EQ(form.constantText(kRetentionB), "0.05");
    form.resetConstants();
    const std::optional<RetentionModel> accepted = form.accept();
    ASSERT_TRUE(accepted.has_value());
    EXPECT_EQ(accepted->coefficient, loaded.coefficient);
    EXPECT_EQ(accepted->constant, DefaultRetentionModel().constant);

    // A file of another kind leaves what the form shows untouched.
    form.setCoefficientText(1, "0.75");
    EXPECT_FALSE(form.load(folder.write("other.lcp", "something else\r\n")));
    EXPECT_EQ(form.coefficientText(1), "0.75");
    EXPECT_EQ(sink.entries.back().text, "File not in correct format!");
}

TEST(RetentionParameterForm, OkAndSaveRefuseWhatIsNoNumber) {
    RecordingSink sink;
    ScopedMessageSink scoped(sink);
    test::ScratchFolder folder;
    RetentionParameterForm form(DefaultRetentionModel());
    EXPECT_EQ(form.constantText(kRetentionB), "0.0167");
    form.setConstantText(kRetentionQ, "28,24");   // a decimal comma is no number here
    int invalid = -1;
    EXPECT_FALSE(form.accept(&invalid).has_value());
    EXPECT_EQ(invalid, RetentionConstantCell(kRetentionQ));
    EXPECT_FALSE(form.save(folder.file("refused.lcp")));
    EXPECT_FALSE(std::filesystem::exists(folder.file("refused.lcp")));
    EXPECT_EQ(sink.entries.size(), 2u);

    form.setConstantText(kRetentionQ, " 28.5 ");
    form.setCoefficientText(7, "1e400");   // out of range of a double
    EXPECT_FALSE(form.accept(&invalid).has_value());
    EXPECT_EQ(invalid, 7);
    form.setCoefficientText(7, "-0.125");
    const std::optional<RetentionModel> model = form.accept();
    ASSERT_TRUE(model.has_value());
    EXPECT_EQ(model->constant[kRetentionQ], 28.5);
    EXPECT_EQ(model->coefficient[7], -0.125);
}

}  // namespace
}  // namespace korva
