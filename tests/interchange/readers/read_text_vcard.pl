#!/usr/bin/perl
# Prints the fields Perl's Text::vCard gives of every card of a vCard file,
# one "NAME:value" a line, sorted within each card: parts of N, ADR and
# ORG end in "|" each; line breaks in values as backslash n.
use strict;
use warnings;
use Text::vCard::Addressbook;

binmode STDOUT, ':encoding(UTF-8)';
my $book = Text::vCard::Addressbook->new({ source_file => $ARGV[0], encoding_in => 'UTF-8' });
my @simple = qw(FN EMAIL TEL NOTE TITLE ROLE URL BDAY NICKNAME);
sub clean { my ($v) = @_; $v = '' unless defined $v; $v =~ s/\r?\n/\\n/g; return $v; }
sub parts { return join('', map { clean(ref $_ eq 'ARRAY' ? join(',', @$_) : $_) . '|' } @_); }
foreach my $card ($book->vcards()) {
    my @lines;
    foreach my $name (@simple) {
        my $nodes = $card->get($name) or next;
        push @lines, "$name:" . clean($_->value) foreach @$nodes;
    }
    foreach my $n (@{ $card->get('N') || [] }) {
        push @lines, 'N:' . parts($n->family, $n->given, $n->middle, $n->prefixes, $n->suffixes);
    }
    foreach my $a (@{ $card->get('ADR') || [] }) {
        push @lines, 'ADR:' . parts($a->po_box, $a->extended, $a->street, $a->city, $a->region, $a->post_code, $a->country);
    }
    foreach my $o (@{ $card->get('ORG') || [] }) {
        my $units = $o->unit;
        push @lines, 'ORG:' . parts($o->name, ref $units eq 'ARRAY' ? @$units : ());
    }
    print "BEGIN\n";
    print "$_\n" foreach sort @lines;
    print "END\n";
}
