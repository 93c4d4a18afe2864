#!/usr/bin/python3
"""The page's data dir in memory: a file saved by writing a temporary file and renaming it over
the old one leaves nothing of the old one behind, however often it is saved (the game saves two
files so on every placement), and the renamed file is whole.

Usage: tests/web/web_data_dir_test.py SITE_DIR
"""
import os
import shutil
import sys
import tempfile
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import web_e2e_test as e2e  # noqa: E402  (the server and the browser)

SAVES = 200
# The files FS's lookup table holds, counted along its chains.
COUNT_NODES = '''
    var n = 0;
    for (var id in FS.nameTable) for (var node = FS.nameTable[id]; node; node = node.name_next) n++;
    return n;'''
SAVE_OVER = '''
    var dir = Module.ninefoldStorageDir, saves = arguments[0];
    for (var i = 0; i < saves; i++) {
      FS.writeFile(dir + '/probe.json.tmp', 'save ' + i);
      FS.rename(dir + '/probe.json.tmp', dir + '/probe.json');
    }
    return FS.readFile(dir + '/probe.json', { encoding: 'utf8' });'''


class DataDirTest(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.server = e2e.start_server()

    @classmethod
    def tearDownClass(cls):
        cls.server.shutdown()

    def test_a_file_saved_over_and_over_leaves_no_old_copies(self):
        profile = tempfile.mkdtemp(prefix='ninefold-web-')
        b = e2e.Browser(profile, self.server.url)
        try:
            b.wait_for_scene('TutorialScene')
            js = b.driver.execute_script
            self.assertEqual(js(SAVE_OVER, 1), 'save 0')
            before = js(COUNT_NODES)
            self.assertEqual(js(SAVE_OVER, SAVES), 'save %d' % (SAVES - 1), 'the last save, whole')
            self.assertLessEqual(js(COUNT_NODES), before + 1, 'old copies kept in the lookup table')
            names = js('return FS.readdir(Module.ninefoldStorageDir).sort()')
            self.assertIn('probe.json', names)
            self.assertNotIn('probe.json.tmp', names)
        finally:
            b.quit()
            shutil.rmtree(profile, ignore_errors=True)


if __name__ == '__main__':
    if len(sys.argv) < 2 or not os.path.isfile(os.path.join(sys.argv[1], 'index.html')):
        sys.exit(__doc__)
    e2e.SITE = os.path.abspath(sys.argv.pop(1))
    unittest.main(verbosity=2)
