"""A till's first sale through the Python binding, against the simulated
printer: the till start, the four configuration loads, a sale of two items
paid by cash, then the product report, whose question the host's dialog
handler answers.

Runs on its own folders (a host folder with the system folder and its
IBMFI32.INI inside), so it runs beside any other test. The driver library is
ZEL01900_LIBRARY, or the platform's default name found by the library
search; ZEL01900_VERSION, when set, is the version it must report.

    ZEL01900_LIBRARY=build/bin/libzel01900.so python3 bindings/python/test_sale.py
"""

import gc
import json
import os
import shutil
import sys
import tempfile
import unittest

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)

import zel01900  # noqa: E402  (found beside this file)

TESTDATA = os.path.join(HERE, "..", "testdata")
REPORT_QUESTION = "Confirma impressão do Relatório de Produtos?"

_home = None


def setUpModule():
    # The driver reads its folders from the environment at each call: they
    # are set before the first.
    global _home
    _home = tempfile.mkdtemp(prefix="zel01900-python-")
    system = os.path.join(_home, "system")
    os.mkdir(system)
    os.mkdir(os.path.join(_home, "MenuFiscal"))
    # The vendor library's settings: its result folder, the printer model and
    # where the simulated printer prints its paper tape.
    with open(os.path.join(system, "IBMFI32.INI"), "w", encoding="cp1252", newline="") as ini:
        ini.write("[IBMFI32]\r\nPath=%s\r\nImpressora=1\r\nBobina=%s\r\n"
                  % (_home, os.path.join(_home, "bobina.txt")))
    os.environ["ZEL_SYSTEM_DIR"] = system
    os.environ["ZEL_HOST_DIR"] = _home
    os.environ["ZEL_MENUFISCAL_DIR"] = os.path.join(_home, "MenuFiscal")


def tearDownModule():
    if _home is not None:
        shutil.rmtree(_home, ignore_errors=True)


def load(name):
    with open(os.path.join(TESTDATA, name), encoding="utf-8") as f:
        return json.load(f)


def tape():
    path = os.path.join(_home, "bobina.txt")
    if not os.path.exists(path):
        return ""
    with open(path, encoding="utf-8") as f:
        return f.read()


def tape_lines(text):
    return [line.rstrip() for line in text.splitlines()]


class Dialogs:
    """The operator: remembers each dialog and answers questions with
    `answer`."""

    def __init__(self, answer):
        self.answer = answer
        self.seen = []

    def __call__(self, text, kind, question):
        self.seen.append((text, kind, question))
        return self.answer


class SaleTest(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.driver = zel01900.Driver(os.environ.get("ZEL01900_LIBRARY"))
        cls.sale_dialogs = Dialogs(True)
        cls.driver.set_dialog_handler(cls.sale_dialogs)
        cls.sale_code, cls.sale = cls.driver.run(load("sale.json"))
        cls.sale_tape = tape()
        cls.driver.set_dialog_handler(None)

    def tearDown(self):
        self.driver.set_dialog_handler(None)

    def test_version(self):
        version = self.driver.version()
        self.assertRegex(version, r"^\d+\.\d+\.\d+$")
        expected = os.environ.get("ZEL01900_VERSION")
        if expected:
            self.assertEqual(version, expected)

    def test_the_sale_runs_every_step(self):
        self.assertEqual(self.sale_code, zel01900.ZEL_OK, self.sale)
        self.assertIsInstance(self.sale, list)
        self.assertEqual([line["call"] for line in self.sale],
                         [step["call"] for step in load("sale.json")["steps"]])
        self.assertEqual([line["step"] for line in self.sale], list(range(1, 10)))
        # The three table loads answer nothing; every other step says it went
        # through.
        self.assertEqual([line["result"] for line in self.sale],
                         [True, True, None, None, None, True, True, True, True])
        for line in self.sale:
            self.assertNotIn("exception", line)
            self.assertEqual(line["dialogs"], [], line)
        opened = self.sale[5]["args"][0]["params"]
        self.assertEqual(opened["CUPNR"], "000001")
        self.assertEqual(self.sale_dialogs.seen, [])
        # The loads filled the host's tables from the printer.
        rates = self.sale[3]["args"][1]["table"]["rows"]
        self.assertIn(["01", 18.0, "T"], rates)

    def test_the_sale_is_on_the_paper_tape(self):
        lines = tape_lines(self.sale_tape)
        self.assertIn("CUPOM FISCAL", [line.strip() for line in lines])
        for expected in ["001 7891000100103 ARROZ TIPO 1 5KG",
                         "002 7891000200200 FEIJÃO PRETO 1KG",
                         "TOTAL R$" + " " * 35 + "26,00",
                         "Dinheiro" + " " * 35 + "30,00",
                         "TROCO R$" + " " * 36 + "4,00"]:
            self.assertIn(expected, lines, self.sale_tape)

    def test_requests_that_cannot_run_come_back_as_codes(self):
        before = tape()
        cases = [
            ("{not json", zel01900.ZEL_BAD_REQUEST, "not valid JSON"),
            (b'{"call": "FormataCNPJ", "args": ["\xe9"]}', zel01900.ZEL_BAD_REQUEST,
             "not valid JSON"),
            ({"call": "NoSuchOperation", "args": []}, zel01900.ZEL_UNKNOWN_OPERATION,
             "NoSuchOperation"),
            ([{"call": "FormataCNPJ", "args": ["1"]}, {"call": "VendaItem", "args": []}],
             zel01900.ZEL_BAD_REQUEST, "VendaItem"),
            ("[" * 100 + "]" * 100, zel01900.ZEL_TOO_LARGE, "nested"),
        ]
        for request, code, error in cases:
            with self.subTest(request=str(request)[:40]):
                got, answer = self.driver.run(request)
                self.assertEqual(got, code, answer)
                self.assertIn(error, answer["error"])
        self.assertEqual(tape(), before)

    def test_a_request_is_a_dict_a_list_or_its_json(self):
        step = {"call": "FormataCNPJ", "args": ["12345678000195"]}
        code, one = self.driver.run(step)
        self.assertEqual(code, zel01900.ZEL_OK, one)
        self.assertEqual(one["call"], "FormataCNPJ")
        self.assertEqual(one["step"], 1)
        self.assertEqual(self.driver.run(json.dumps(step)), (code, one))
        self.assertEqual(self.driver.run(json.dumps(step).encode("utf-8")), (code, one))
        self.assertEqual(self.driver.run([step, step]), (code, [one, dict(one, step=2)]))

    def report(self):
        before = tape()
        code, answer = self.driver.run(load("product_report.json"))
        self.assertEqual(code, zel01900.ZEL_OK, answer)
        return answer, tape()[len(before):]

    def test_the_handler_answers_the_reports_question_yes(self):
        dialogs = Dialogs(True)
        self.driver.set_dialog_handler(dialogs)
        answer, printed = self.report()
        self.assertEqual(dialogs.seen, [(REPORT_QUESTION, zel01900.DIALOG_WARNING, True)])
        self.assertEqual(answer["dialogs"], [
            {"text": REPORT_QUESTION, "kind": 1, "question": True, "answer": True}])
        self.assertRegex(answer["args"][5], r"^\d{6}$", "the report's number")
        lines = tape_lines(printed)
        self.assertIn("RELATORIO DE PRODUTOS", [line.strip() for line in lines])
        self.assertIn("7891000200200 FEIJÃO PRETO 1KG    1,00      6,00", lines, printed)
        self.assertIn("Total das Vendas                  3,00     26,00", lines, printed)

    def test_the_handler_answers_the_reports_question_no(self):
        dialogs = Dialogs(False)
        self.driver.set_dialog_handler(dialogs)
        answer, printed = self.report()
        self.assertEqual(dialogs.seen, [(REPORT_QUESTION, zel01900.DIALOG_WARNING, True)])
        self.assertIs(answer["dialogs"][0]["answer"], False)
        self.assertEqual(answer["args"][5], "")
        self.assertEqual(printed, "")

    def test_without_a_handler_questions_are_answered_no(self):
        dialogs = Dialogs(True)
        self.driver.set_dialog_handler(dialogs)
        self.driver.set_dialog_handler(None)
        answer, printed = self.report()
        self.assertEqual(dialogs.seen, [])
        self.assertEqual(answer["dialogs"],
                         [{"text": REPORT_QUESTION, "kind": 1, "question": True, "answer": False}])
        self.assertEqual(printed, "")

    def test_the_binding_keeps_the_handler_alive(self):
        seen = []
        # Nothing but the binding refers to this function once it is set.
        self.driver.set_dialog_handler(lambda text, kind, question: seen.append(text) or True)
        gc.collect()
        answer, printed = self.report()
        self.assertEqual(seen, [REPORT_QUESTION])
        self.assertIn("RELATORIO DE PRODUTOS", printed)

    def test_what_the_handler_raises_comes_out_of_run(self):
        def broken(text, kind, question):
            raise LookupError("no operator at the till")

        self.driver.set_dialog_handler(broken)
        before = tape()
        with self.assertRaisesRegex(LookupError, "no operator"):
            self.driver.run(load("product_report.json"))
        # The driver took the question as answered no, and the next request
        # does not raise it again.
        self.assertEqual(tape(), before)
        self.driver.set_dialog_handler(None)
        code, answer = self.driver.run(load("product_report.json"))
        self.assertEqual(code, zel01900.ZEL_OK, answer)


if __name__ == "__main__":
    unittest.main()
