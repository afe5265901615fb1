#!/usr/bin/env python3
"""Lists the functions of the runner, the platform layer and the game that no
shipped program reaches.

The shipped programs are the game (`corvellan`) and the runner's two other
games, the test drivers `drive` and `drive-showcase`, so that a routine of
the compiled-code interface that only another game calls counts as reached.
The build named must compile the project's libraries without inlining and
with a section a function (the sanitizer build does: -O0 -ffunction-sections).
Each program is linked again with the linker's garbage collection and a map
of what it kept; a function of the libraries' archives that no map keeps is
unreached, whether its section was collected or its object never left the
archive.

Left out: instantiated templates, operators, lambdas, special members the
compiler writes, and whatever the compiler emits on its own (initialisers,
thunks, the sanitizers' constructors), and code from outside the project.

Every unreached function must be named in the kept list (--kept), a line a
function: its name as printed here, " -- ", and why no shipped program calls
it. The check fails on an unreached function the list does not name, and on
a line of the list whose function no longer exists or is now reached.

Usage: check_reachability.py --root SOURCE_DIR --build BUILD_DIR [--kept FILE]
       [--programs corvellan,drive,drive-showcase] [--jobs N] [--all]
"""
import argparse
import os
import re
import shlex
import subprocess
import sys
import tempfile
from collections import defaultdict
from concurrent.futures import ThreadPoolExecutor

PROGRAMS = ('corvellan', 'drive', 'drive-showcase')
# The project's own libraries: the runner's folders, the platform layer, the game's folders.
LIBRARY = re.compile(r'lib(?:runner_\w+|platform\w*|game_\w+)\.a$')
# lld's map: a line naming an input section of an archive member (address,
# load address, size, alignment, then "archive(member):(section)"), and one
# naming a symbol of the input section above it.
LLD_SECTION = re.compile(r'^\s*[0-9a-f]+\s+[0-9a-f]+\s+[0-9a-f]+\s+\d+\s+(\S.*)\((.+)\):\((\.text[^)]*)\)\s*$')
LLD_SYMBOL = re.compile(r'^\s*[0-9a-f]+\s+[0-9a-f]+\s+[0-9a-f]+\s+\d+\s{10,}(\S+)\s*$')
# GNU ld's map: " .text.name" with its place on the same line or the next
# ("0xADDRESS 0xSIZE archive(member)"), then its symbols ("0xADDRESS name").
GNU_SECTION = re.compile(r'^ (\.text\S*)(?:\s+0x[0-9a-f]+\s+0x[0-9a-f]+\s+(\S+)\((.+)\))?\s*$')
GNU_PLACE = re.compile(r'^\s+0x[0-9a-f]+\s+0x[0-9a-f]+\s+(\S+)\((.+)\)\s*$')
GNU_SYMBOL = re.compile(r'^\s+0x[0-9a-f]+\s+(\S+)\s*$')
# objdump -t: value, seven flag characters, section, size, name.
OBJDUMP_SYMBOL = re.compile(r'^[0-9a-f]+ (.{7}) (\S+)\t[0-9a-f]+ (?:\.hidden )?(\S+)$')
OBJDUMP_MEMBER = re.compile(r'^(\S+):\s+file format ')
# What the compiler writes on its own, by mangled name.
COMPILER_MADE = re.compile(r'^(?:_GLOBAL__|__static_initialization_and_destruction|__tcf_|_sub_[ID]_|'
                           r'__cxx_global_var_init|_ZTh|_ZTv|_ZTc|_ZTW|_ZTH|_ZGV)|\.(?:cold|part|isra|constprop)')


def run(args, cwd=None):
    done = subprocess.run(args, cwd=cwd, capture_output=True, text=True)
    if done.returncode != 0:
        sys.exit('%s failed:\n%s' % (' '.join(args[:3]), done.stderr[-4000:]))
    return done.stdout


def link_command(build, target):
    """The build's link command of a program, as a list of arguments, and the folder it runs in."""
    lines = [line for line in run(['ninja', '-C', build, '-t', 'commands', target]).splitlines() if line.strip()]
    command = lines[-1].strip()
    directory = build
    # CMake's Ninja rules wrap a link as ": && LINK && :", sometimes after "cd DIR &&".
    command = re.sub(r'^:\s*&&\s*', '', command)
    command = re.sub(r'\s*&&\s*:\s*$', '', command)
    cd = re.match(r'^cd\s+(\S+)\s*&&\s*(.*)$', command)
    if cd:
        directory, command = os.path.join(build, cd.group(1)), cd.group(2)
    args = shlex.split(command)
    if '-o' not in args:
        sys.exit('no link command found for %s in %s' % (target, build))
    return args, directory


def relink(build, target, scratch):
    """Links a program again with garbage collection and a map; returns the
    map's path and the project archives the program links."""
    args, directory = link_command(build, target)
    out = args.index('-o') + 1
    args[out] = os.path.join(scratch, target)
    map_path = os.path.join(scratch, target + '.map')
    # The program itself is thrown away: no debug information to write.
    args += ['-Wl,--gc-sections', '-Wl,--strip-debug', '-Wl,--no-demangle', '-Wl,-Map=' + map_path]
    run(args, cwd=directory)
    archives = {os.path.realpath(os.path.join(directory, a)) for a in args if LIBRARY.search(a)}
    return map_path, archives


def kept_sections(map_path):
    """(archive, member, section) of every function section a program kept,
    and the symbols in them, from lld's map or GNU ld's."""
    sections, symbols = set(), set()
    with open(map_path, errors='replace') as f:
        lines = f.read().splitlines()
    if lines and lines[0].split()[:2] == ['VMA', 'LMA']:
        in_text = False
        for line in lines:
            found = LLD_SECTION.match(line)
            if found:
                sections.add(found.groups())
                in_text = True
                continue
            symbol = LLD_SYMBOL.match(line) if in_text else None
            if symbol:
                symbols.add(symbol.group(1))
            else:
                in_text = False
        return sections, symbols
    # GNU ld lists what it dropped first; what it kept follows this heading.
    start = next((i for i, line in enumerate(lines) if line.startswith('Linker script and memory map')), len(lines))
    section = None
    for line in lines[start:]:
        found = GNU_SECTION.match(line)
        if found:
            section = found.group(1)
            if found.group(2):
                sections.add((found.group(2), found.group(3), section))
            continue
        placed = GNU_PLACE.match(line)
        if placed and section:
            sections.add((placed.group(1), placed.group(2), section))
            continue
        symbol = GNU_SYMBOL.match(line)
        if symbol and section:
            symbols.add(symbol.group(1))
            continue
        if line.strip():
            section = None
    return sections, symbols


def archive_functions(archive):
    """Each function an archive's members define: (member, section, mangled name, weak)."""
    functions = []
    member = None
    for line in run(['objdump', '-t', archive]).splitlines():
        head = OBJDUMP_MEMBER.match(line)
        if head:
            member = head.group(1)
            continue
        symbol = OBJDUMP_SYMBOL.match(line)
        if not symbol or member is None:
            continue
        flags, section, name = symbol.groups()
        if flags[6] != 'F' or not section.startswith('.text'):
            continue
        functions.append((member, section, name, flags[1] == 'w' or flags[0] == 'u'))
    return functions


def demangle(names):
    if not names:
        return {}
    out = subprocess.run(['c++filt'], input='\n'.join(names) + '\n', capture_output=True, text=True).stdout
    return dict(zip(names, out.splitlines()))


def name_part(demangled):
    """A demangled name without its parameter list, or a template function's return type."""
    text = demangled.replace('(anonymous namespace)', 'anonymous_namespace')
    depth, end = 0, len(text)
    for i, ch in enumerate(text):
        if ch == '<':
            depth += 1
        elif ch == '>':
            depth -= 1
        elif ch == '(' and depth == 0:
            end = i
            break
    head = text[:end]
    # A template function's demangled form starts with its return type.
    depth = 0
    for i, ch in enumerate(head):
        if ch == '<':
            depth += 1
        elif ch == '>':
            depth -= 1
        elif ch == ' ' and depth == 0 and head.endswith('>'):
            return head[i + 1:]
    return head


def left_out(mangled, demangled, weak):
    """Whether a function is one the check leaves out."""
    if COMPILER_MADE.search(mangled) or not mangled.startswith('_Z') and '.' in mangled:
        return True
    name = name_part(demangled)
    if 'operator' in name or '{lambda' in demangled or 'thunk to ' in demangled or '._anon' in demangled:
        return True
    # Instantiated templates (the code that instantiates one stands for it).
    if '<' in name:
        return True
    # Constructors and destructors the compiler writes into each object that uses them.
    last = name.split('::')[-1]
    if weak and (last.startswith('~') or ('::' in name and name.split('::')[-2] == last)):
        return True
    return False


def source_files(archive, wanted):
    """Source file and line of the named functions of an archive, from its line tables."""
    places = {}
    out = subprocess.run(['nm', '-l', '--defined-only', '-A', archive], capture_output=True, text=True).stdout
    for line in out.splitlines():
        parts = line.split('\t')
        if len(parts) != 2:
            continue
        fields = parts[0].split()
        if len(fields) < 3:
            continue
        where = fields[0].rsplit(':', 1)[0]
        member = where[len(archive) + 1:] if where.startswith(archive + ':') else where.rsplit(':', 1)[-1]
        key = (member, fields[-1])
        if key in wanted:
            places[key] = parts[1]
    return places


def build_is_unity(build):
    """Whether the build compiles its sources in unity batches."""
    try:
        with open(os.path.join(build, 'CMakeCache.txt'), errors='replace') as f:
            return any(re.match(r'CORVELLAN_UNITY:\w+=(ON|TRUE|1|YES)\s*$', line, re.I) for line in f)
    except OSError:
        return False


def read_kept(path):
    """The kept list: {function: (line number, reason)}."""
    kept, problems = {}, []
    if not path or not os.path.exists(path):
        return kept, problems
    with open(path) as f:
        for number, line in enumerate(f, 1):
            text = line.rstrip('\n')
            if not text.strip() or text.lstrip().startswith('#'):
                continue
            name, sep, reason = text.partition(' -- ')
            if not sep or not reason.strip():
                problems.append('%s:%d: a kept line is "function -- why no shipped program calls it"' %
                                (path, number))
                continue
            if name.strip() in kept:
                problems.append('%s:%d: %s is listed twice' % (path, number, name.strip()))
            kept[name.strip()] = (number, reason.strip())
    return kept, problems


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument('--root', required=True)
    parser.add_argument('--build', required=True)
    parser.add_argument('--kept')
    parser.add_argument('--programs', default=','.join(PROGRAMS))
    parser.add_argument('--jobs', type=int, default=os.cpu_count() or 1)
    parser.add_argument('--all', action='store_true', help='print kept functions too, not only their count')
    options = parser.parse_args()
    root = os.path.realpath(options.root)
    build = os.path.realpath(options.build)
    programs = [p for p in options.programs.split(',') if p]

    with tempfile.TemporaryDirectory(prefix='reachability_', dir=build) as scratch, \
            ThreadPoolExecutor(max(1, options.jobs)) as pool:
        links = list(pool.map(lambda p: relink(build, p, scratch), programs))
        reached_sections, reached_symbols = set(), set()
        archives = set()
        for (map_path, linked), program in zip(links, programs):
            sections, symbols = kept_sections(map_path)
            for archive, member, section in sections:
                reached_sections.add((os.path.realpath(os.path.join(build, archive)), member, section))
            reached_symbols |= symbols
            archives |= linked
        # Map paths are relative to the folder the link ran in: match archives by name too.
        reached_by_name = {(os.path.basename(a), m, s) for a, m, s in reached_sections}
        listed = dict(zip(sorted(archives), pool.map(archive_functions, sorted(archives))))

    if not any(section != '.text' for functions in listed.values() for _, section, _, _ in functions):
        sys.exit('%s was not compiled with a section a function (-ffunction-sections)' % build)

    candidates = []
    for archive, functions in listed.items():
        for member, section, name, weak in functions:
            reached = ((os.path.basename(archive), member, section) in reached_by_name
                       or (weak and name in reached_symbols))
            candidates.append((archive, member, name, weak, reached))
    names = demangle(sorted({c[2] for c in candidates}))
    # A function is reached when any of its copies (a constructor's variants,
    # an inline function's copies in several objects) is.
    functions = {}
    for archive, member, name, weak, reached in candidates:
        demangled = names.get(name, name)
        if left_out(name, demangled, weak):
            continue
        entry = functions.setdefault(demangled, {'reached': False, 'copies': []})
        entry['reached'] |= reached
        entry['copies'].append((archive, member, name))
    unreached = {d: e for d, e in functions.items() if not e['reached']}

    wanted = defaultdict(set)
    for entry in unreached.values():
        for archive, member, name in entry['copies']:
            wanted[archive].add((member, name))
    places = {}
    with ThreadPoolExecutor(max(1, options.jobs)) as pool:
        for archive, found in zip(wanted, pool.map(lambda a: source_files(a, wanted[a]), wanted)):
            for (member, name), place in found.items():
                places[(archive, member, name)] = place

    by_folder = defaultdict(list)
    for demangled, entry in unreached.items():
        place = next((places[c] for c in entry['copies'] if c in places), '')
        path, _, line = place.rpartition(':')
        path = os.path.realpath(path) if path else ''
        if path and not path.startswith(root + os.sep):
            continue  # Code of a library the project uses, compiled into its objects.
        relative = os.path.relpath(path, root) if path else '?'
        by_folder[os.path.dirname(relative) or '.'].append((demangled, '%s:%s' % (os.path.basename(relative), line)))

    kept, problems = read_kept(options.kept)
    total = sum(len(v) for v in by_folder.values())
    print('Reachability: %d functions of the runner, the platform layer and the game are reached by none '
          'of %s' % (total, ', '.join(programs)))
    new = []
    for folder in sorted(by_folder):
        rows = sorted(by_folder[folder])
        fresh = [r for r in rows if r[0] not in kept]
        print('%s: %d unreached%s' % (folder, len(rows), ', %d not kept' % len(fresh) if fresh else ''))
        for demangled, where in rows:
            if demangled not in kept or options.all:
                print('  %s%s  (%s)' % ('' if demangled in kept else 'NOT KEPT: ', demangled, where))
        new += [(folder, r) for r in fresh]
    unreached_names = {d for rows in by_folder.values() for d, _ in rows}
    # A unity batch keeps more than its sources would alone (what the globals
    # of one source name stays with the whole batch's object), so a routine
    # the list rightly holds can be kept there. Only a build of one object a
    # source tells whether a listed routine is reached now.
    unity = build_is_unity(build)
    notes = []
    for name, (number, _) in sorted(kept.items(), key=lambda k: k[1][0]):
        if name in unreached_names:
            continue
        if name in functions:
            line = '%s:%d: %s is reached now: take it off the list' % (options.kept, number, name)
            (notes if unity else problems).append(line)
        else:
            problems.append('%s:%d: %s no longer exists (or is one the check leaves out): take it off the list'
                            % (options.kept, number, name))
    for folder, (demangled, where) in new:
        problems.append('%s: %s is reached by no shipped program: wire it where it runs, delete it, move a '
                        'test helper into tests/, or name it in %s with the reason' %
                        (os.path.normpath(os.path.join(folder, where)), demangled, options.kept or 'the kept list'))
    if notes:
        print('Reachability: %d listed functions are kept by this unity build; a build of one object a source '
              'says whether they are reached now:' % len(notes))
        print('\n'.join('  ' + note for note in notes))
    if problems:
        sys.stderr.write('\n'.join(problems) + '\n')
        print('Reachability: %d problems' % len(problems))
        return 1
    print('Reachability: every unreached function is in the kept list (%d lines)' % len(kept))
    return 0


if __name__ == '__main__':
    sys.exit(main())
