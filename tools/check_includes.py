#!/usr/bin/env python3
"""Checks that every header and every source compiles with only what it includes.

Headers: each header of the project is compiled on its own (syntax only),
with the flags of a source beside it or of one that includes it.

Sources: a unity build compiles a batch of sources as one file, so a source
that forgets an include still compiles when an earlier source of its batch
has it, and the build without batches then fails. Compiling every source on
its own would find that but costs as much as a second build, so this check
first works out which sources could be leaning on a neighbour: a source whose
text names something that only the headers and sources before it in its batch
declare, and none of its own headers do (a class member of the same name
counts as its own), or a type its own headers only declare ahead while a
neighbour's define it. What the system's headers declare is read from the
preprocessor's output, a header's own includes followed; so a standard name
(`std::fmin`, `size_t`, `memcpy`) counts as its own only when a header it
includes brings it. Only the suspects are compiled on their own (syntax only)
with the flags of their batch.

Usage: check_includes.py --root SOURCE_DIR --build BUILD_DIR [--jobs N] [--list] [--no-headers]
"""
import argparse
import bisect
import json
import os
import re
import shlex
import subprocess
import sys
from collections import defaultdict
from concurrent.futures import ThreadPoolExecutor

INCLUDE = re.compile(r'^\s*#\s*include\s*([<"])([^>"]+)[>"]', re.M)
IDENTIFIER = re.compile(r'(?<!\w)[A-Za-z_]\w*')
# Comments, and string and character literals, raw strings included.
NOISE = re.compile(r'//[^\n]*|/\*.*?\*/|R"([^(\s]*)\(.*?\)\1"|"(?:\\.|[^"\\\n])*"|\'(?:\\.|[^\'\\\n])*\'', re.S)
# What a file declares at namespace scope, roughly: types, macros, aliases,
# using-declarations, enumerators, and names declared, called or assigned
# outside any function or class body. Counting too much costs only a compile.
TYPE = re.compile(r'\b(?:struct|class|enum|union)\s+(?:class\s+|struct\s+)?([A-Za-z_]\w*)')
# A type declared ahead (only its name), and one defined (its body follows).
FORWARD = re.compile(r'\b(?:struct|class|union)\s+([A-Za-z_]\w*)\s*;')
DEFINED = re.compile(r'\b(?:struct|class|union|enum(?:\s+class|\s+struct)?)\s+(?:\[\[[^\]]*\]\]\s*)?'
                     r'([A-Za-z_]\w*)\s*(?:final\s*)?(?:\{|:(?!:))')
MACRO = re.compile(r'#\s*define\s+([A-Za-z_]\w*)')
ALIAS = re.compile(r'\busing\s+([A-Za-z_]\w*)\s*=')
USING = re.compile(r'\busing\s+(?:typename\s+)?(?:[\w:]*::)([A-Za-z_]\w*)\s*;')
NAMED = re.compile(r'(\w+\s+|[*&>},]\s*)([A-Za-z_]\w*)\s*[\x01=;\[{]')
# A parameter's name (or a range-for's variable): after a type, before the
# comma, parenthesis or colon that ends it.
PARAMETER = re.compile(r'(?:\w\s+|[*&>]\s*)([A-Za-z_]\w*)\s*(?:=[^,()]*)?(?=[,)]|:(?!:))')
# A template's parameters.
TEMPLATE = re.compile(r'\btemplate\s*<((?:[^<>]|<[^<>]*>)*)>')
TEMPLATE_PARAMETER = re.compile(r'(?:\w\s+|\.\.\.\s*)([A-Za-z_]\w*)\s*(?==|,|$)')
# Words before a name that make it no declaration.
NOT_TYPES = {'return', 'else', 'throw', 'case', 'new', 'delete', 'goto', 'do', 'co_return', 'co_yield'}
SCOPE_NAME = re.compile(r'\bnamespace\s+[\w:]+')
NAMESPACE = re.compile(r'\bnamespace\s+([\w:]+)')
# Innermost parentheses (parameters, attributes), and template arguments.
PARENTHESES = re.compile(r'\([^()]*\)')
ANGLES = re.compile(r'<[^<>;{}()]*>')
DIRECTIVE = re.compile(r'^\s*#(?:[^\n]*\\\n)*[^\n]*', re.M)
# What opens a namespace's scope (the system's headers give theirs attributes).
SCOPE = re.compile(r'(?:\bnamespace\b[\w\s:]*(?:__attribute__\s*\(\([^{};]*\)\)\s*)?|\bextern\s*"[^"]*"\s*)$')
ENUM = re.compile(r'\benum\b[^;{}]*$')
BRACE = re.compile(r'[{}]')
# Names a source uses: not a member reached through . or ->. A name after ::
# counts, as a namespace's members come from many headers.
USED = re.compile(r'(?<![.>\w])([A-Za-z_]\w*)')
# Names a source uses bare, with no namespace before them.
BARE = re.compile(r'(?<![.>\w:])([A-Za-z_]\w*)')
QUALIFIED = re.compile(r'(?<![:\w])[A-Za-z_]\w*::[A-Za-z_]\w*')
# The preprocessor's marks of the file the lines after them come from.
LINE_MARK = re.compile(r'^# \d+ "([^"]*)"[ \d]*$', re.M)

KEYWORDS = set("""alignas alignof asm auto bool break case catch char char8_t char16_t char32_t class
    const consteval constexpr constinit const_cast continue co_await co_return co_yield decltype default
    delete do double dynamic_cast else enum explicit export extern false float for friend goto if inline
    int long mutable namespace new noexcept nullptr operator private protected public register
    reinterpret_cast requires return short signed sizeof static static_assert static_cast struct switch
    template this thread_local throw true try typedef typeid typename union unsigned using virtual void
    volatile wchar_t while defined include __attribute__ __declspec std""".split())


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
    flat = flatten(text)
    found = {name for before, name in NAMED.findall(flat) if before.strip() not in NOT_TYPES}
    return found | set(TYPE.findall(text)) | set(ALIAS.findall(text)) | set(USING.findall(text))


def parameters(code):
    """Names declared in parameter lists (which flattening drops), template ones too."""
    names = set()
    for group in re.finditer(r'\(([^()]*)\)', code):
        names |= set(PARAMETER.findall(group.group(0)))
    for group in TEMPLATE.finditer(code):
        for part in group.group(1).split(','):
            names |= set(TEMPLATE_PARAMETER.findall(part.strip()))
    return names


def needs_complete(code, name):
    """Whether a source uses a type in a way that needs its definition: an
    object, a base, a catch, new, sizeof, a member of it or through a pointer
    or reference to it."""
    type_ = re.escape(name)
    if re.search(r'\bcatch\s*\(\s*(?:const\s+)?%s\b|\b(?:new|sizeof|alignof)\s*\(?\s*(?:const\s+)?%s\b|'
                 r'(?:public|private|protected)\s+%s\b|\b%s\s*(?:::|\{)|(?<![:\w])%s\s+[A-Za-z_]\w*\s*[;={[]'
                 % ((type_,) * 5), code):
        return True
    for variable in set(re.findall(r'\b%s\s*(?:const\s*)?[*&]+\s*(?:const\s+)?([A-Za-z_]\w*)' % type_, code)):
        if re.search(r'\b%s\s*(?:->|\.)' % re.escape(variable), code):
            return True
    return False


def namespace_scope(code):
    """The stretches of text at namespace scope, each as (start, end, namespace
    path), the enumerator lists (start, end), and each namespace opened inside
    another as (position, path)."""
    stretches, enums, nested = [], [], []
    start, scopes = 0, []
    for brace in BRACE.finditer(code):
        i = brace.start()
        at_namespace = all(kind == 'scope' for kind, _ in scopes)
        if code[i] == '{':
            if at_namespace:
                stretches.append((start, i, '::'.join(n for _, n in scopes if n)))
            head = code[max(0, i - 200):i]
            scope = SCOPE.search(head)
            if scope:
                label = NAMESPACE.search(scope.group(0))
                name = label.group(1) if label else ''
                if name and scopes and at_namespace:
                    nested.append((i, '::'.join(n for _, n in scopes if n), name))
                scopes.append(('scope', name))
            else:
                scopes.append(('enum' if ENUM.search(head) else 'body', ''))
        else:
            if scopes and scopes[-1][0] == 'enum':
                enums.append((start, i))
            elif at_namespace:
                stretches.append((start, i, '::'.join(n for _, n in scopes if n)))
            if scopes:
                scopes.pop()
        start = i + 1
    if all(kind == 'scope' for kind, _ in scopes):
        stretches.append((start, len(code), '::'.join(n for _, n in scopes if n)))
    return stretches, enums, nested


def declarations(code):
    """The names a file declares at namespace scope (with its enumerators), also
    as namespace::name, and the names it declares anywhere (class members and
    locals too)."""
    names = set(TYPE.findall(code)) | set(MACRO.findall(code)) | set(ALIAS.findall(code))
    stretches, enums, _ = namespace_scope(code)
    for start, end in enums:
        names |= set(IDENTIFIER.findall(code[start:end]))
    # A namespace's name is no declaration a source could miss: what it uses
    # from the namespace is named after "::".
    top_names = set(names)
    for start, end, prefix in stretches:
        found = named(SCOPE_NAME.sub(' ', code[start:end]))
        top_names |= found
        if prefix:
            top_names |= {prefix + '::' + name for name in found}
    return top_names, names | named(code) | {n for n in top_names if '::' in n}


def blank(match):
    """A stretch of text as spaces of its length (keeps later positions)."""
    text = match.group(0)
    if text.startswith(('"', "'", 'R"')):
        return '""' + ' ' * (len(text) - 2)
    return re.sub(r'[^\n]', ' ', text)


def system_declarations(text):
    """What each file of the preprocessor's output declares at namespace scope:
    {file: names}, a name of a namespace given as its outermost namespace::name
    (std::fmin, also for std::__cxx11::string), one of the global scope bare."""
    marks = [(m.start(), os.path.realpath(m.group(1))) for m in LINE_MARK.finditer(text)]
    positions = [p for p, _ in marks]
    declared = defaultdict(set)

    def file_at(position):
        index = bisect.bisect_right(positions, position) - 1
        return marks[index][1] if index >= 0 else ''

    for macro in re.finditer(r'^#define\s+([A-Za-z_]\w*)', text, re.M):
        declared[file_at(macro.start())].add(macro.group(1))
    code = DIRECTIVE.sub(blank, text)
    code = NOISE.sub(blank, code)

    def qualified(prefix, found):
        if not prefix:
            return found
        outer = prefix.split('::')[0]
        return {outer + '::' + name for name in found}

    stretches, enums, nested = namespace_scope(code)
    for position, prefix, name in nested:
        declared[file_at(position)] |= qualified(prefix, {name})
    for start, end in enums:
        declared[file_at(start)] |= set(IDENTIFIER.findall(code[start:end]))
    for start, end, prefix in stretches:
        # A stretch crosses into the files included inside it.
        cuts = [start] + [p for p in positions[bisect.bisect_left(positions, start):
                                               bisect.bisect_left(positions, end)]] + [end]
        for a, b in zip(cuts, cuts[1:]):
            piece = code[a:b]
            if piece.strip():
                declared[file_at(a)] |= qualified(prefix, named(SCOPE_NAME.sub(' ', piece)))
    return declared


def read(path):
    try:
        with open(path, encoding='utf-8', errors='replace') as f:
            return f.read()
    except OSError:
        return ''


class Parsed:
    """A project file's includes and names."""

    def __init__(self, code, local, system, used, bare, top, everywhere, forward, defined):
        self.code, self.local, self.system, self.used, self.bare = code, local, system, used, bare
        self.top, self.everywhere = top, everywhere
        self.forward, self.defined = forward, defined


class Sources:
    """Each project file's includes and names, read once."""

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
            used = (set(USED.findall(code)) | set(QUALIFIED.findall(code))) - KEYWORDS
            top, everywhere = declarations(code)
            everywhere |= parameters(DIRECTIVE.sub(' ', code))
            self.parsed[path] = Parsed(code, local, system, used, set(BARE.findall(code)), top - KEYWORDS, everywhere - KEYWORDS,
                                       set(FORWARD.findall(code)), set(DEFINED.findall(code)))
        return self.parsed[path]

    def closure(self, path):
        """The project headers a file reaches, and the system headers they name."""
        if path not in self.closures:
            headers, system, pending = set(), set(), [path]
            while pending:
                current = pending.pop()
                parsed = self.parse(current)
                system |= parsed.system
                for header in parsed.local:
                    if header not in headers:
                        headers.add(header)
                        pending.append(header)
            self.closures[path] = (headers, system)
        return self.closures[path]


def compile_flags(entry):
    """A compile command's compiler and flags, without its input, output,
    dependency files, optimisation, debug information or sanitizers."""
    args = shlex.split(entry['command']) if 'command' in entry else list(entry['arguments'])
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
    return out


def search_options(args):
    """The options of a command that decide which headers an include finds, and the language standard."""
    options, i = [], 0
    while i < len(args):
        if args[i] in ('-I', '-isystem', '-iquote') and i + 1 < len(args):
            options.append((args[i], args[i + 1]))
            i += 2
            continue
        if args[i].startswith(('-I', '-std=')):
            options.append((args[i],))
        i += 1
    return options


def language(entry):
    return 'c' if entry['file'].endswith('.c') else 'c++'


class SystemHeaders:
    """What the system's headers (named as <header>) declare, each with what it includes."""

    def __init__(self, jobs):
        self.jobs = jobs
        self.flags = {}
        self.index, self.last_index = {}, {}

    def want(self, header, entry):
        self.flags.setdefault(header, entry)

    def load(self):
        """Finds each header's files (-M), then what those files declare (one
        preprocessed file of every header, -E -dD)."""
        headers = sorted(h for h, e in self.flags.items() if language(e) == 'c++')
        include_flags = []
        for header in headers:
            for option in search_options(compile_flags(self.flags[header])):
                if option not in include_flags:
                    include_flags.append(option)
        include_flags = [arg for option in include_flags for arg in option]
        compiler = compile_flags(self.flags[headers[0]])[0] if headers else 'c++'

        def files_of(header):
            for flags in (compile_flags(self.flags[header]), [compiler] + include_flags):
                done = subprocess.run(flags + ['-M', '-x', 'c++', '-'], input='#include <%s>\n' % header,
                                      capture_output=True, text=True)
                if done.returncode == 0:
                    words = done.stdout.replace('\\\n', ' ').split()[1:]
                    return {os.path.realpath(w) for w in words if w != '-'}
            return None

        with ThreadPoolExecutor(max(1, self.jobs)) as pool:
            files = dict(zip(headers, pool.map(files_of, headers)))
        known = [h for h in headers if files[h] is not None]
        text = ''.join('#include <%s>\n' % h for h in known)
        done = subprocess.run([compiler] + include_flags + ['-E', '-dD', '-x', 'c++', '-'], input=text,
                              capture_output=True, text=True)
        declared = system_declarations(done.stdout) if done.returncode == 0 else {}
        by_name, by_last = defaultdict(set), defaultdict(set)
        for header in known:
            for path in files[header]:
                for name in declared.get(path, ()):
                    by_name[name].add(header)
                    by_last[name.rpartition('::')[2]].add(header)
        self.index, self.last_index = by_name, by_last
        if done.returncode != 0:
            sys.stderr.write('the system headers would not preprocess together; their names are left out:\n'
                             + done.stderr[-2000:])

    def declaring(self, name):
        """The headers (as included) that bring a name."""
        return self.index.get(name, ())

    def declaring_in_any_namespace(self, name):
        """The headers that bring a name, bare or as a member of a namespace
        (a bare name a source uses may be one it reaches as Namespace::name)."""
        return self.last_index.get(name.rpartition('::')[2], ())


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


def suspects(sources, system, batch):
    """The sources of a batch that name something only their neighbours bring."""
    found = []
    seen_headers, seen_system, seen_names, seen_defined = set(), set(), set(), set()
    for source in batch:
        headers, own_system = sources.closure(source)
        parsed = sources.parse(source)
        own = set(parsed.everywhere)
        forward, defined = set(), set(parsed.defined)
        for header in headers:
            own |= sources.parse(header).everywhere
            forward |= sources.parse(header).forward
            defined |= sources.parse(header).defined
        lent, lent_defined = set(seen_names), set(seen_defined)
        for header in seen_headers - headers:
            lent |= sources.parse(header).top
            lent_defined |= sources.parse(header).defined
        reasons = []
        for name in sorted(parsed.used - own):
            # A name used only after a namespace's "::" may be any namespace's.
            if not own_system.isdisjoint(system.declaring(name) if name in parsed.bare else
                                         system.declaring_in_any_namespace(name)):
                continue
            bringers = system.declaring(name)
            if name in lent:
                reasons.append(name)
            elif not seen_system.isdisjoint(bringers):
                reasons.append('%s <%s>' % (name, sorted(set(bringers) & seen_system)[0]))
        reasons += ['a complete %s' % t for t in sorted(parsed.used & (forward - defined) & lent_defined)
                    if needs_complete(parsed.code, t)]
        if reasons:
            found.append((source, reasons))
        seen_headers |= headers | {source}
        seen_system |= own_system
        seen_names |= parsed.top
        seen_defined |= defined
    return found


def project_headers(root, build):
    """Every header of the project, build folders and hidden ones left out."""
    found = []
    for directory, folders, files in os.walk(root):
        folders[:] = sorted(f for f in folders if not f.startswith(('.', 'build'))
                            and os.path.realpath(os.path.join(directory, f)) != build)
        found += [os.path.join(directory, f) for f in sorted(files) if f.endswith('.h')]
    return found


def header_entries(root, headers, sources, commands, unity_sources):
    """Each header with the compile command of a source that includes it (the
    nearest one), or else of a source in its folder or the nearest above."""
    by_source = {}
    for entry in commands:
        for source in unity_sources.get(os.path.realpath(entry['file']), [os.path.realpath(entry['file'])]):
            by_source.setdefault(source, entry)
    includers = defaultdict(list)
    for source in by_source:
        for header in sources.closure(source)[0]:
            includers[header].append(source)
    by_folder = {}
    for source, entry in sorted(by_source.items()):
        by_folder.setdefault(os.path.dirname(source), entry)
    chosen = []
    for header in headers:
        entry = None
        if includers.get(header):
            nearest = max(includers[header], key=lambda s: (len(os.path.commonpath([s, header])), s))
            entry = by_source[nearest]
        else:
            folder = os.path.dirname(header)
            while entry is None and folder.startswith(root):
                entry = by_folder.get(folder)
                folder = os.path.dirname(folder)
        chosen.append((header, entry))
    return chosen


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument('--root', required=True)
    parser.add_argument('--build', required=True)
    parser.add_argument('--jobs', type=int, default=os.cpu_count() or 1)
    parser.add_argument('--list', action='store_true', help='name the suspects and compile nothing')
    parser.add_argument('--no-headers', action='store_true',
                        help='compile only the suspect sources, not every header on its own')
    options = parser.parse_args()
    root = os.path.realpath(options.root)
    build = os.path.realpath(options.build)

    with open(os.path.join(build, 'compile_commands.json')) as f:
        entries = json.load(f)
    commands = {os.path.realpath(e['file']): e for e in entries}
    sources = Sources(root)
    unity = {}
    for path, batch in batches(build):
        if os.path.realpath(path) in commands:
            unity[os.path.realpath(path)] = [os.path.realpath(s) for s in batch]

    system = SystemHeaders(options.jobs)
    for path, batch in unity.items():
        for source in batch:
            for header in sources.closure(source)[1]:
                system.want(header, commands[path])
    system.load()
    work = []
    for path, batch in unity.items():
        for source, reasons in suspects(sources, system, batch):
            work.append((commands[path], source, reasons))

    headers = [] if options.no_headers else header_entries(root, project_headers(root, build), sources, entries,
                                                           unity)
    if options.list:
        for _, source, reasons in work:
            print('%s: %s' % (os.path.relpath(source, root), ' '.join(reasons[:8])))
        return 0

    def compile_one(item):
        entry, source, header = item
        args = compile_flags(entry) + ['-O0', '-fsyntax-only']
        if header:
            args += ['-x', language(entry), '-']
        else:
            args.append(source)
        done = subprocess.run(args, cwd=entry['directory'], capture_output=True, text=True,
                              input='#include "%s"\n' % source if header else None)
        return source, header, done.returncode, done.stderr

    jobs = [(entry, header, True) for header, entry in headers if entry is not None]
    jobs += [(entry, source, False) for entry, source, _ in work]
    failed = {True: 0, False: 0}
    with ThreadPoolExecutor(max(1, options.jobs)) as pool:
        for source, header, code, errors in pool.map(compile_one, jobs):
            if code != 0:
                failed[header] += 1
                sys.stderr.write(errors)
                if header:
                    sys.stderr.write('%s does not compile on its own: it lacks an include\n'
                                     % os.path.relpath(source, root))
                else:
                    sys.stderr.write('%s does not compile on its own: an include it needs comes from '
                                     'a neighbour in its unity batch\n' % os.path.relpath(source, root))
    unplaced = [h for h, e in headers if e is None]
    if options.no_headers:
        print('Includes: the headers were not compiled on their own (--no-headers)')
    else:
        print('Includes: compiled %d headers on their own, %d failed%s' %
              (len(headers) - len(unplaced), failed[True],
               '; %d headers no target compiles beside: %s' % (
                   len(unplaced), ' '.join(os.path.relpath(h, root) for h in unplaced)) if unplaced else ''))
    print('Includes: compiled %d of the unity batches\' sources on their own, %d failed' % (len(work), failed[False]))
    return 1 if failed[True] or failed[False] else 0


if __name__ == '__main__':
    sys.exit(main())
