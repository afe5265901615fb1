#!/usr/bin/env python3
"""Finds sources that only compile inside their unity batch.

A unity build compiles a batch of sources as one file, so a source that
forgets an include still compiles when an earlier source of its batch has
it, and the build without batches then fails. Compiling every source on its
own would find that but costs as much as a second build, so this check first
works out which sources could be leaning on a neighbour: a source whose text
names something that only the headers and sources before it in its batch
declare, and none of its own headers do (a class member of the same name
counts as its own), or that names a common standard routine or type whose
header only a neighbour includes. Only those are compiled on their own
(syntax only) with the flags of their batch: a few dozen of about a thousand.

Usage: check_includes.py --root SOURCE_DIR --build UNITY_BUILD_DIR [--jobs N]
"""
import argparse
import json
import os
import re
import shlex
import subprocess
import sys
from concurrent.futures import ThreadPoolExecutor

INCLUDE = re.compile(r'^\s*#\s*include\s*([<"])([^>"]+)[>"]', re.M)
IDENTIFIER = re.compile(r'(?<!\w)[A-Za-z_]\w*')
# Comments, and string and character literals, raw strings included.
NOISE = re.compile(r'//[^\n]*|/\*.*?\*/|R"([^(\s]*)\(.*?\)\1"|"(?:\\.|[^"\\\n])*"|\'(?:\\.|[^\'\\\n])*\'', re.S)
# What a file declares at namespace scope, roughly: types, macros, aliases,
# enumerators, and names declared, called or assigned outside any function or
# class body. Counting too much costs only a compile.
TYPE = re.compile(r'\b(?:struct|class|enum|union)\s+(?:class\s+|struct\s+)?([A-Za-z_]\w*)')
MACRO = re.compile(r'#\s*define\s+([A-Za-z_]\w*)')
ALIAS = re.compile(r'\busing\s+([A-Za-z_]\w*)\s*=')
NAMED = re.compile(r'(\w+\s+|[*&>]\s*)([A-Za-z_]\w*)\s*[\x01=;\[{]')
# Words before a name that make it no declaration.
NOT_TYPES = {'return', 'else', 'throw', 'case', 'new', 'delete', 'goto', 'do', 'co_return', 'co_yield'}
SCOPE_NAME = re.compile(r'\bnamespace\s+[\w:]+')
NAMESPACE = re.compile(r'\bnamespace\s+([\w:]+)')
# Innermost parentheses (parameters, attributes), and template arguments.
PARENTHESES = re.compile(r'\([^()]*\)')
ANGLES = re.compile(r'<[^<>;{}()]*>')
DIRECTIVE = re.compile(r'^\s*#(?:[^\n]*\\\n)*[^\n]*', re.M)
SCOPE = re.compile(r'(?:\bnamespace\b[\w\s:]*|\bextern\s*"C"\s*)$')
ENUM = re.compile(r'\benum\b[^;{}]*$')
# Names a source uses: not a member reached through . or ->. A name after ::
# counts, as a namespace's members come from many headers.
USED = re.compile(r'(?<![.>\w])([A-Za-z_]\w*)')


def flatten(text):
    """Text without directives, parenthesised groups (each left as a mark) or template arguments."""
    text = DIRECTIVE.sub(' ', text)
    for pattern, mark in ((PARENTHESES, '\x01'), (ANGLES, ' ')):
        while True:
            shorter = pattern.sub(mark, text)
            if shorter == text:
                break
            text = shorter
    return text


def named(text):
    return {name for before, name in NAMED.findall(flatten(text)) if before.strip() not in NOT_TYPES}


def declarations(code):
    """The names a file declares at namespace scope (with its enumerators), also
    as namespace::name, and the names it declares anywhere (class members and
    locals too)."""
    names = set(TYPE.findall(code)) | set(MACRO.findall(code)) | set(ALIAS.findall(code))
    top, start, scopes = [], 0, []
    for i, ch in enumerate(code):
        if ch == '{':
            if all(kind == 'scope' for kind, _ in scopes):
                top.append((code[start:i], '::'.join(n for _, n in scopes if n)))
            head = code[max(0, i - 200):i]
            scope = SCOPE.search(head)
            if scope:
                label = NAMESPACE.search(scope.group(0))
                scopes.append(('scope', label.group(1) if label else ''))
            else:
                scopes.append(('enum' if ENUM.search(head) else 'body', ''))
            start = i + 1
        elif ch == '}':
            if scopes and scopes[-1][0] == 'enum':
                names |= set(IDENTIFIER.findall(code[start:i]))
            elif all(kind == 'scope' for kind, _ in scopes):
                top.append((code[start:i], '::'.join(n for _, n in scopes if n)))
            if scopes:
                scopes.pop()
            start = i + 1
    if all(kind == 'scope' for kind, _ in scopes):
        top.append((code[start:], '::'.join(n for _, n in scopes if n)))
    # A namespace's name is no declaration a source could miss: what it uses
    # from the namespace is named after "::".
    top_names = set(names)
    for text, prefix in top:
        found = named(SCOPE_NAME.sub(' ', text))
        top_names |= found
        if prefix:
            top_names |= {prefix + '::' + name for name in found}
    return top_names, names | named(code) | {n for n in top_names if '::' in n}


KEYWORDS = set("""alignas alignof asm auto bool break case catch char char8_t char16_t char32_t class
    const consteval constexpr constinit const_cast continue co_await co_return co_yield decltype default
    delete do double dynamic_cast else enum explicit export extern false float for friend goto if inline
    int long mutable namespace new noexcept nullptr operator private protected public register
    reinterpret_cast requires return short signed sizeof static static_assert static_cast struct switch
    template this thread_local throw true try typedef typeid typename union unsigned using virtual void
    volatile wchar_t while defined include
    int8_t int16_t int32_t int64_t uint8_t uint16_t uint32_t uint64_t size_t ptrdiff_t intptr_t uintptr_t
    __attribute__ __declspec std""".split())
# Standard headers a source commonly forgets, and names that show it uses
# them (qualified with std:: unless they are the C library's). The standard
# library's own includes bring in much more, so a source that names one of
# these without its header is only a suspect: the compiler decides.
STANDARD = {
    'algorithm': {'std::sort', 'std::stable_sort', 'std::find_if', 'std::min_element', 'std::max_element',
                  'std::fill', 'std::reverse', 'std::remove_if', 'std::clamp', 'std::lower_bound',
                  'std::upper_bound', 'std::count_if', 'std::any_of', 'std::all_of', 'std::min', 'std::max'},
    'cstring': {'memcpy', 'memset', 'memmove', 'memcmp', 'strlen', 'strcmp', 'strncmp', 'strchr', 'strrchr',
                'strstr', 'strcpy', 'strncpy'},
    'cmath': {'sqrt', 'floor', 'ceil', 'fabs', 'fmod', 'lround', 'trunc', 'atan2', 'hypot', 'pow',
              'std::isnan', 'std::isinf', 'std::isfinite', 'std::sqrt', 'std::floor', 'std::round'},
    'cstdio': {'printf', 'snprintf', 'fprintf', 'fopen', 'fclose', 'fread', 'fwrite', 'fflush'},
    'cstdlib': {'malloc', 'free', 'realloc', 'calloc', 'getenv', 'strtol', 'strtod', 'abort'},
    'memory': {'std::unique_ptr', 'std::make_unique', 'std::shared_ptr', 'std::make_shared'},
    'functional': {'std::function'},
    'filesystem': {'std::filesystem'},
    'fstream': {'std::ofstream', 'std::ifstream', 'std::fstream'},
    'sstream': {'std::ostringstream', 'std::istringstream', 'std::stringstream'},
    'thread': {'std::thread'},
    'atomic': {'std::atomic'},
    'mutex': {'std::mutex', 'std::lock_guard', 'std::unique_lock'},
    'optional': {'std::optional', 'std::nullopt'},
    'span': {'std::span'},
    'chrono': {'std::chrono'},
    'map': {'std::map'},
    'set': {'std::set'},
    'deque': {'std::deque'},
    'unordered_map': {'std::unordered_map'},
    'limits': {'std::numeric_limits'},
    'string': {'std::string', 'std::to_string'},
    'vector': {'std::vector'},
}
QUALIFIED = re.compile(r'(?<![:\w])[A-Za-z_]\w*::[A-Za-z_]\w*')


def read(path):
    try:
        with open(path, encoding='utf-8', errors='replace') as f:
            return f.read()
    except OSError:
        return ''


class Sources:
    """Each file's includes and names, read once."""

    def __init__(self, root):
        self.root = root
        self.parsed = {}
        self.closures = {}

    def parse(self, path):
        if path not in self.parsed:
            text = read(path)
            local, system = [], set()
            for kind, name in INCLUDE.findall(text):
                if kind == '<':
                    system.add(name)
                    continue
                for base in (self.root, os.path.dirname(path)):
                    candidate = os.path.normpath(os.path.join(base, name))
                    if os.path.isfile(candidate):
                        local.append(candidate)
                        break
            code = NOISE.sub(lambda m: ' ' if m.group(0)[0] == '/' else '""', text)
            names = set(USED.findall(code)) | set(QUALIFIED.findall(code))
            top, everywhere = declarations(code)
            self.parsed[path] = (local, system, names, top - KEYWORDS, everywhere - KEYWORDS)
        return self.parsed[path]

    def closure(self, path):
        """The project headers a file reaches, and the standard headers they name."""
        if path not in self.closures:
            headers, system, pending = set(), set(), [path]
            while pending:
                current = pending.pop()
                local, names = self.parse(current)[:2]
                system |= names
                for header in local:
                    if header not in headers:
                        headers.add(header)
                        pending.append(header)
            self.closures[path] = (headers, system)
        return self.closures[path]


def batches(build):
    """Each unity file of the build, with its sources in the order it includes them."""
    for directory, _, files in os.walk(build):
        if os.path.basename(directory) != 'Unity':
            continue
        for name in sorted(files):
            if name.startswith('unity_') and name.endswith(('.cxx', '.c')):
                path = os.path.join(directory, name)
                sources = [n for k, n in INCLUDE.findall(read(path)) if k == '"']
                yield path, sources


def suspects(sources, batch):
    """The sources of a batch that name something only their neighbours bring."""
    found = []
    seen_headers, seen_system, seen_names = set(), set(), set()
    for source in batch:
        headers, system = sources.closure(source)
        own_names = set()
        for header in headers:
            own_names |= sources.parse(header)[4]
        names = sources.parse(source)[2]
        lent = set(seen_names)
        for header in seen_headers - headers:
            lent |= sources.parse(header)[3]
        reasons = sorted((names & lent) - own_names - sources.parse(source)[4])
        for header, marks in STANDARD.items():
            if header in seen_system and header not in system and names & marks:
                reasons.append('<%s>' % header)
        if reasons:
            found.append((source, reasons))
        seen_headers |= headers | {source}
        seen_system |= system
        seen_names |= sources.parse(source)[3]
    return found


def syntax_command(entry, source):
    """The batch's compile command, turned into a syntax check of one source."""
    args = shlex.split(entry['command'])
    out, skip = [], False
    for arg in args:
        if skip:
            skip = False
            continue
        if arg in ('-o', '-MF', '-MT', '-MQ'):
            skip = True
            continue
        if arg in ('-c', '-MD', '-MMD') or arg == entry['file'] or arg.startswith(('-O', '-g')):
            continue
        if arg.startswith('-fsanitize'):
            continue
        out.append(arg)
    # A launcher such as ccache is not part of compile_commands.json's command.
    return out + ['-O0', '-fsyntax-only', source]


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument('--root', required=True)
    parser.add_argument('--build', required=True)
    parser.add_argument('--jobs', type=int, default=os.cpu_count() or 1)
    parser.add_argument('--list', action='store_true', help='name the suspects and compile nothing')
    options = parser.parse_args()
    root = os.path.realpath(options.root)
    build = os.path.realpath(options.build)

    commands_path = os.path.join(build, 'compile_commands.json')
    with open(commands_path) as f:
        commands = {os.path.realpath(e['file']): e for e in json.load(f)}
    sources = Sources(root)
    work = []
    for unity, batch in batches(build):
        entry = commands.get(os.path.realpath(unity))
        if entry is None:
            continue
        for source, reasons in suspects(sources, [os.path.realpath(s) for s in batch]):
            work.append((entry, source, reasons))
    if options.list:
        for _, source, reasons in work:
            print('%s: %s' % (os.path.relpath(source, root), ' '.join(reasons[:8])))
        return 0

    def compile_one(item):
        entry, source, _ = item
        done = subprocess.run(syntax_command(entry, source), cwd=entry['directory'],
                              capture_output=True, text=True)
        return source, done.returncode, done.stderr

    failed = 0
    with ThreadPoolExecutor(max(1, options.jobs)) as pool:
        for source, code, errors in pool.map(compile_one, work):
            if code != 0:
                failed += 1
                sys.stderr.write(errors)
                sys.stderr.write('%s does not compile on its own: an include it needs comes from '
                                 'a neighbour in its unity batch\n' % os.path.relpath(source, root))
    print('Includes: compiled %d sources on their own, %d failed' % (len(work), failed))
    return 1 if failed else 0


if __name__ == '__main__':
    sys.exit(main())
